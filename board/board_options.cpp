/*
 * Turns the command line into a BoardOptions. Options and operator commands are registered with
 * CLI11 as references into one struct, parsing fills that struct, and the defaults that depend on
 * the machine are settled afterwards. Asking for help prints it and returns nothing, while a bad
 * option becomes a BoardOptionError.
 */
#include "board/board_options.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <thread>

// The installed folder counts only if it has a src directory inside; otherwise the build's path is
// returned unchecked. The error_code overload makes a failed lookup mean "not there" instead of
// throwing.
std::string defaultDataDir() {
  std::error_code error;
  if (std::filesystem::is_directory(std::string(TORVAK_INSTALLED_DATA) + "/src", error)) {
    return TORVAK_INSTALLED_DATA;
  }
  return TORVAK_BUILD_DATA;
}

std::optional<BoardOptions> parseBoardOptions(int argc, char** argv) {
  CLI::App app{"torvak-board: the online board's server; plays every game sent again"};
  // Lets the server's options also follow a command, as in "runs TAG --database sqlite:PATH".
  app.fallthrough();
  // At most one command is accepted; with none, options.command stays empty.
  app.require_subcommand(0, 1);
  BoardOptions options;
  app.add_option("--listen", options.listen, "HOST:PORT of the HTTP API, or none");
  app.add_option("--database", options.database, "sqlite:PATH or postgresql://...");
  app.add_option("--data", options.dataDir, "the game's data folder, for verifying");
  app.add_option("--site", options.siteDir, "a built web page to serve at /")
      ->check(CLI::ExistingDirectory);
  // The range binds only what is typed, so the default of -1 can still mark "not given" and is
  // resolved after parsing.
  app.add_option("--verifiers", options.verifiers, "replays verified at once here; 0 for none")
      ->check(CLI::Range(0, 1024));
  app.add_option("--queue", options.queue, "runs that may wait for verification")
      ->check(CLI::Range(int64_t{1}, int64_t{100'000'000}));
  app.add_option("--submissions-per-minute", options.submissionsPerMinute,
                 "per client address and per player key")
      ->check(CLI::Range(int64_t{1}, int64_t{1'000'000'000}));
  app.add_option("--allow-origin", options.allowedOrigins,
                 "an origin allowed to call the API from a browser (CORS); repeatable");
  app.add_option("--threads", options.threads, "threads answering HTTP")
      ->check(CLI::Range(1, 256));
  app.add_option("--lease-seconds", options.leaseSeconds,
                 "how long a verifier's claim on a run holds without renewal")
      ->check(CLI::Range(int64_t{1}, int64_t{86'400}));
  app.add_option("--max-connections", options.maxConnections, "open connections in all")
      ->check(CLI::Range(size_t{1}, size_t{1'000'000}));
  app.add_option("--max-connections-per-address", options.maxConnectionsPerAddress,
                 "open connections from one address")
      ->check(CLI::Range(size_t{1}, size_t{1'000'000}));
  app.add_option("--request-timeout", options.requestTimeoutSeconds,
                 "seconds a whole request may take to arrive")
      ->check(CLI::Range(0.1, 3600.0));

  app.add_option("--client-address-header", options.clientAddressHeader,
                 "a header naming the client's address, set by a proxy on this machine "
                 "(X-Real-IP); trusted from the loopback only");
  app.add_option("--board-cache-ms", options.boardCacheMs,
                 "milliseconds a board answered is answered again as it was; 0 for never")
      ->check(CLI::Range(int64_t{0}, int64_t{3'600'000}));

  // The callback runs inside app.parse, after this lambda has returned, so it copies the name
  // pointer but refers to options. The commands share options.argument, which works because only
  // one of them can be given.
  const auto command = [&](const char* name, const char* what, const char* argumentName) {
    CLI::App* sub = app.add_subcommand(name, what);
    if (argumentName) sub->add_option(argumentName, options.argument, argumentName)->required();
    sub->callback([&options, name] { options.command = name; });
  };
  command("hide-run", "hide a run from the boards", "RUN");
  command("show-run", "show a hidden run on the boards again", "RUN");
  command("hide-player", "hide a player (by tag) from the boards", "TAG");
  command("show-player", "show a hidden player again", "TAG");
  command("runs", "list a player's runs (by tag)", "TAG");
  command("reverify", "verify every stored run again, after a change of rules", nullptr);
  command("counts", "print how many players, replays and runs are stored, as JSON", nullptr);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler must stay first or --help would be
    // reported as a bad option.
    std::cout << app.help();
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    throw BoardOptionError(error.what());
  }
  if (options.dataDir.empty()) options.dataDir = defaultDataDir();
  if (options.verifiers < 0) {
    // With 8 cores this gives 7. hardware_concurrency may return 0 when the count is unknown, and
    // the maximum turns the resulting -1 into 1.
    options.verifiers = std::max(1, int(std::thread::hardware_concurrency()) - 1);
  }
  return options;
}

// torvak-board: the online board's server. It takes replays, never scores,
// plays each again with the game's own code, and ranks the game by what its
// own run found.
#include <sys/resource.h>

#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <thread>

#include "board/api.h"
#include "board/board_options.h"
#include "board/http_server.h"
#include "board/operator_commands.h"
#include "board/verifier_pool.h"

namespace asio = boost::asio;

namespace {

// Returns 2 so that main can pass it straight on as the exit status; runOperatorCommand uses 1 for
// a run or a tag that is not there.
int fail(const std::string& message) {
  std::fprintf(stderr, "torvak-board: %s\n", message.c_str());
  return 2;
}

// Splits at the last colon, so an IPv6 address keeps its own: "[::1]:8080" gives the host "[::1]",
// stripped to "::1", and the port 8080. No name is looked up: apart from "localhost", the host
// must be a numeric address.
std::optional<asio::ip::tcp::endpoint> endpointOf(const std::string& listen) {
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = listen.substr(0, colon);
  const std::string port = listen.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // At most five digits reach stoi, so it cannot throw: "99999" is parsed and then refused as too
  // large. Port 0 passes, and the system then chooses one.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) > 65535) {
    return std::nullopt;
  }
  boost::system::error_code error;
  const asio::ip::address address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, error);
  if (error) return std::nullopt;
  return asio::ip::tcp::endpoint(address, uint16_t(std::stoi(port)));
}

// What may be said of the database in a log: never a password.
std::string databaseShown(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) return url;
  return "postgresql";
}

// Many idle connections need many descriptors.
void raiseDescriptorLimit() {
  rlimit limit{};
  // Raising the soft limit up to the hard one needs no privilege. If it fails, the server goes on
  // with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // By default, a write to a peer that has closed its end would kill the process; ignored, the
  // signal becomes an ordinary EPIPE error.
  std::signal(SIGPIPE, SIG_IGN);
  std::optional<BoardOptions> options;
  try {
    options = parseBoardOptions(argc, argv);
  } catch (const BoardOptionError& error) {
    return fail(error.what());
  }
  if (!options) return 0;
  std::optional<asio::ip::tcp::endpoint> endpoint;
  // Checked before the database is opened, so a mistyped address fails without touching it. With
  // "none" the endpoint stays empty and the process only verifies.
  if (options->command.empty() && options->listen != "none") {
    endpoint = endpointOf(options->listen);
    if (!endpoint) return fail("--listen is HOST:PORT or none, not " + options->listen);
  }
  Store store;
  try {
    store = openStore(options->database);
  } catch (const StoreUnavailable& error) {
    return fail("cannot open the database: " + std::string(error.what()));
  }
  // An operator command ends the process here, before any pool or server exists. Its store calls
  // can still find the database gone, hence a second catch.
  if (!options->command.empty()) {
    try {
      return runOperatorCommand(*options, store);
    } catch (const StoreUnavailable& error) {
      return fail(std::string("database: ") + error.what());
    }
  }
  raiseDescriptorLimit();

  VerifierPool pool;
  pool.store = store;
  pool.dataDir = options->dataDir;
  pool.limits = defaultVerifyLimits();
  pool.leaseMs = options->leaseSeconds * 1000;

  Api api;
  api.store = store;
  api.config.queueLimit = options->queue;
  api.config.allowedOrigins = options->allowedOrigins;
  api.config.siteDir = options->siteDir;
  api.config.version = TORVAK_VERSION;
  api.byAddress.perMinute = options->submissionsPerMinute;
  api.byKey.perMinute = options->submissionsPerMinute;
  api.config.boardCacheMs = options->boardCacheMs;
  api.config.clientAddressHeader = options->clientAddressHeader;
  // The two sides call each other through references, so both callbacks are set before any
  // verifier or io thread starts, and api and pool must outlive those threads.
  api.runQueued = [&pool] { wakeVerifiers(pool); };
  pool.runWritten = [&api] { forgetBoards(api); };

  asio::io_context io;
  std::shared_ptr<HttpServer> server;
  if (endpoint) {
    HttpLimits limits;
    limits.maxConnections = options->maxConnections;
    limits.maxConnectionsPerAddress = options->maxConnectionsPerAddress;
    limits.requestTimeout =
        std::chrono::milliseconds(int64_t(options->requestTimeoutSeconds * 1000));
    HttpHandlers handlers;
    handlers.answer = [&api](const HttpRequest& request, const std::string& address) {
      return answerRequest(api, request, address);
    };
    handlers.refusal = errorResponse;
    try {
      server = startHttpServer(io, *endpoint, limits, handlers);
    } catch (const boost::system::system_error& error) {
      return fail("cannot listen on " + options->listen + ": " + error.code().message());
    }
  }
  // The pending wait also keeps io.run() from returning at once when there is no server. The
  // handler runs on a thread inside io.run(), not in signal context, so it may print and take
  // locks.
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) {
    std::fprintf(stderr, "torvak-board: stopping\n");
    if (server) stopAccepting(*server);
    io.stop();
  });
  if (server) {
    // The port is asked of the server, since endpoint still says 0 when the system chose it.
    std::fprintf(stderr, "torvak-board: listening on %s:%u, database %s, %d verifiers\n",
                 endpoint->address().to_string().c_str(), unsigned(listeningPort(*server)),
                 databaseShown(options->database).c_str(), options->verifiers);
  } else {
    std::fprintf(stderr, "torvak-board: verifying only, database %s, %d verifiers\n",
                 databaseShown(options->database).c_str(), options->verifiers);
  }
  // Started after the listening socket, so a failed bind can return with no verifier threads to
  // stop.
  startVerifiers(pool, options->verifiers);
  std::vector<std::thread> threads;
  // Counts from 1 because the main thread runs io too: 4 threads means 3 started here, and 1 means
  // none.
  for (int i = 1; i < options->threads; ++i) threads.emplace_back([&io] { io.run(); });
  io.run();
  for (std::thread& thread : threads) thread.join();
  // Comes after the joins, so no request handler can still be waking the pool while it stops.
  stopVerifiers(pool);
  std::fprintf(stderr, "torvak-board: stopped\n");
  return 0;
}

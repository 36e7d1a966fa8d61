// torvak-board's command line: the server's options, and the operator's
// commands over the same database.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct BoardOptions {
  std::string listen = "127.0.0.1:8080";  // or "none": a verifier-only process
  std::string database = "sqlite:board.sqlite";
  std::string dataDir;  // empty: the installed game's, else the build's
  std::string siteDir;
  int verifiers = -1;  // -1: the cores less one, at least 1
  int64_t queue = 1000;
  int64_t submissionsPerMinute = 10;
  std::vector<std::string> allowedOrigins;
  int threads = 8;
  int64_t leaseSeconds = 60;
  size_t maxConnections = 4096;
  size_t maxConnectionsPerAddress = 256;
  double requestTimeoutSeconds = 10;
  int64_t boardCacheMs = 1000;
  std::string clientAddressHeader;

  // An operator's command instead of the server: hide-run, show-run,
  // hide-player, show-player, runs, reverify, counts.
  std::string command;
  std::string argument;  // the run's number or the player's tag
};

// Throws BoardOptionError with one line for a bad option; none after --help.
struct BoardOptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
std::optional<BoardOptions> parseBoardOptions(int argc, char** argv);
std::string defaultDataDir();

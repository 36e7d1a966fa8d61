// Helpers shared by the tests: a headless kit and paths of the built programs.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Starts the headless kit with a fixed seed, working in dir (the data folder
// by default); ends it at scope exit.
struct HeadlessKit {
  explicit HeadlessKit(const std::string& dir = TORVAK_DATA_DIR, unsigned seed = 1);
  ~HeadlessKit();
  HeadlessKit(const HeadlessKit&) = delete;
  HeadlessKit& operator=(const HeadlessKit&) = delete;

 private:
  std::string previousDir_;
};

// Runs a shell command; returns its exit status (or -1 when it did not exit).
int runCommand(const std::string& command);
// A word for the shell as it is, whatever it holds: in single quotes.
std::string quoted(const std::string& word);
// A fresh empty temporary directory.
std::string makeTempDir();
// The RGB of the back buffer pixel at (x, y), expanded to 8 bits a channel.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb backBufferPixel(int x, int y);

// The runner's log: one JSON value a line. A line that is not JSON (a run cut
// short mid-line) is kept as a discarded value, equal to no other.
std::vector<nlohmann::json> readSimLog(const std::string& path);

// Where an enemy's numbers sit in a record of the log's "enemies" and
// "queue": the order of fieldNumbers(const Enemy&) in state/battle_fields.h.
enum LoggedEnemyField { kState, kTimer, kHp, kX, kY, kVx, kVy, kAnim };

// One run of build/torvak-sim with a scenario (JSON text, may be empty), a key
// script (may be empty) and a frame limit (negative: none), on the game's data
// folder or another.
struct SimRun {
  int exitCode = -1;
  std::vector<nlohmann::json> lines;  // every log line, in order
  std::string errors;                 // what the runner wrote on standard error

  // The log line of the frame with this frameNumber; a null value if none.
  nlohmann::json frame(int frameNumber) const;
  // The last line: {"end": {...}}.
  const nlohmann::json& end() const { return lines.back(); }
};
SimRun runSim(const std::string& scenario, const std::string& keys, int frames,
              const std::string& extraArgs = "", unsigned seed = 1,
              const std::string& dataDir = TORVAK_DATA_DIR);

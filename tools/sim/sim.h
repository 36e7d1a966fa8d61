// The headless runner: the real game on the headless kit, driven by a seed,
// a key script and a scenario, logging its state and taking shots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/comforts.h"

struct ShotRequest {
  bool epitaph = false;  // an epitaph frame rather than a frame of the loop
  int64_t frame = 0;
  std::string path;
};

struct SimOptions {
  std::string dataDir;
  uint32_t seed = 1;
  std::optional<int64_t> frames;
  std::string keysPath;
  std::string scenarioPath;
  std::string logPath;  // "-" is standard output
  std::string wavPath;
  std::vector<ShotRequest> shots;
  std::string replayPath;  // seed, keys and end come from the replay
  Comforts comforts;       // --reduce-flashing, --english-epitaph
  bool stateOnly = false;  // --state-only: no drawing, no sound, the same log
};

// Reads the command line; throws SimInputError for a bad option. Returns
// nothing when help was asked for and printed.
std::optional<SimOptions> parseSimOptions(int argc, char** argv);

// Checks every input, then runs the game; returns the game's exit code, or 1
// when a replay went otherwise than recorded or a shot could not be written.
// Throws SimInputError (before anything runs) for unreadable or bad input.
int runSim(const SimOptions& options);

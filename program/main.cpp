#include <cstdlib>
#include <iostream>
#include <string>

#include "game/crowd.h"
#include "game/entry.h"
#include "program/command_line.h"
#include "replay/replay_session.h"

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // The page's test parameter ?crowd=N, for measuring frame rates.
  if (argc == 3 && std::string(argv[1]) == "--crowd") return runCrowd(std::atoi(argv[2]));
#endif
  LaunchOptions options;
  if (const auto status = parseCommandLine(argc, argv, options, std::cout, std::cerr)) {
    return *status;
  }
  if (!options.recordPath.empty()) return playAndRecord(options);
  if (!options.replayPath.empty()) return showReplay(options);
  return runTorvak({}, options);
}

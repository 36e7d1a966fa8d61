#include <iostream>

#include "game/command_line.h"
#include "game/entry.h"
#include "replay/replay_session.h"

int main(int argc, char** argv) {
  LaunchOptions options;
  if (const auto status = parseCommandLine(argc, argv, options, std::cout, std::cerr)) {
    return *status;
  }
  if (!options.recordPath.empty()) return playAndRecord(options);
  if (!options.replayPath.empty()) return showReplay(options);
  return runTorvak({}, options);
}

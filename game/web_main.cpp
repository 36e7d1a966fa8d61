// The browser page's entry: the game's own command line, and the page's test
// parameter ?crowd=N, passed as "--crowd N", which starts the battle with the
// benchmark's crowd of N enemies and a giant that does not fall, for
// measuring frame rates on a slow machine.
#include <iostream>
#include <string>

#include "game/command_line.h"
#include "game/crowd.h"
#include "game/entry.h"
#include "game/replay_session.h"
#include "state/battle_state.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--crowd") {
    const int count = std::stoi(argv[2]);
    RunHooks hooks;
    hooks.beforeMusic = [count](Giant&, int32_t&, int32_t&) {
      giantHp = 1 << 30;
      fillCrowd(count);
    };
    return runTorvak(hooks);
  }
  LaunchOptions options;
  if (const auto status = parseCommandLine(argc, argv, options, std::cout, std::cerr)) {
    return *status;
  }
  if (!options.recordPath.empty()) return playAndRecord(options);
  if (!options.replayPath.empty()) return showReplay(options);
  return runTorvak({}, options);
}

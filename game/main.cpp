#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "game/command_line.h"
#include "game/crowd.h"
#include "game/entry.h"
#include "platform/kit_control.h"
#include "replay/replay_check.h"
#include "replay/replay_session.h"

namespace {

// One start of the program: plays, records or shows a replay, as the
// arguments say.
int start(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const int argc = static_cast<int>(argv.size());
#ifdef __EMSCRIPTEN__
  // The page's test parameter ?crowd=N, for measuring frame rates.
  if (argc == 3 && arguments[1] == "--crowd") return runCrowd(std::atoi(argv[2]));
#endif
  LaunchOptions options;
  if (const auto status = parseCommandLine(argc, argv.data(), options, std::cout, std::cerr)) {
    return *status;
  }
  if (!options.recordPath.empty()) return playAndRecord(options);
#ifdef __EMSCRIPTEN__
  if (!options.replayPath.empty()) {
    const std::string problem = replayFileProblem(options.replayPath);
    if (!problem.empty()) {
      std::cerr << "torvak: " << problem << std::endl;
      return 2;
    }
  }
#endif
  if (!options.replayPath.empty()) return showReplay(options);
  return runTorvak({}, options);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
#ifdef __EMSCRIPTEN__
  // The page starts game after game, each with its own arguments (a replay
  // opened, the settings changed); every game gets a seed of its own.
  for (;;) {
    const int status = start(arguments);
    std::cout.flush();
    std::cerr.flush();
    arguments = kit::AwaitNextStart(status);
    kit::ForgetRandomSeed();
  }
#else
  return start(arguments);
#endif
}

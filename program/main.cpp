#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "game/crowd.h"
#include "game/entry.h"
#include "platform/kit_control.h"
#include "program/command_line.h"
#include "program/settings.h"
#include "replay/replay_check.h"
#include "replay/replay_session.h"

namespace {

// The layout's names of the attack keys, asked of the display once, when the
// help needs them.
KeyLabeler layoutNames(const LaunchOptions& options) {
  return [&options, names = std::vector<std::string>()](int code) mutable {
    const AttackKeys& keys = options.attackKeys;
    if (names.empty()) names = kit::KeyNamesByLayout(std::vector<int>(keys.begin(), keys.end()));
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == code) return names[i];
    }
    return std::string();
  };
}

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
#ifndef __EMSCRIPTEN__  // the page keeps its settings in the browser
  std::string mistake;
  if (!readSettingsFile(settingsPath(), options, mistake)) {
    std::cerr << "torvak: " << mistake << "; starting with the default settings\n";
  }
#endif
  if (const auto status = parseCommandLine(argc, argv.data(), options, std::cout, std::cerr,
                                           layoutNames(options))) {
    return *status;
  }
#ifdef __EMSCRIPTEN__
  kit::HandOverToPage();
#endif
  kit::SetAttackKeys(options.attackKeys);
  if (options.seed) kit::SetRandomSeed(*options.seed);
#ifndef __EMSCRIPTEN__  // the page sets the volumes live, from its settings panel
  kit::SetMusicVolume(options.musicVolume);
  kit::SetSoundVolume(options.soundVolume);
#endif
  if (!options.recordPath.empty()) return playAndRecord(options.recordPath, options.play);
#ifdef __EMSCRIPTEN__
  // The page opens replays players drop on it: a malformed one is said here,
  // before the session, which cannot catch what it throws in the page.
  if (!options.replayPath.empty()) {
    const std::string problem = replayFileProblem(options.replayPath);
    if (!problem.empty()) {
      std::cerr << "torvak: " << problem << std::endl;
      return 2;
    }
  }
#endif
  if (!options.replayPath.empty()) return showReplay(options.replayPath, options.play);
  return runTorvak({}, options.play);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
#ifdef __EMSCRIPTEN__
  // The page starts game after game, each with its own arguments (a replay
  // opened, the settings changed); every game gets a seed of its own.
  for (;;) {
    kit::HandOverToPage();  // after the program's static set-up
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

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "game/crowd.h"
#include "game/entry.h"
#include "platform/kit_control.h"
#include "program/command_line.h"
#include "program/settings.h"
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

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // The page's test parameter ?crowd=N, for measuring frame rates.
  if (argc == 3 && std::string(argv[1]) == "--crowd") return runCrowd(std::atoi(argv[2]));
#endif
  LaunchOptions options;
#ifndef __EMSCRIPTEN__  // the page keeps its settings in the browser
  std::string mistake;
  if (!readSettingsFile(settingsPath(), options, mistake)) {
    std::cerr << "torvak: " << mistake << "; starting with the default settings\n";
  }
#endif
  if (const auto status =
          parseCommandLine(argc, argv, options, std::cout, std::cerr, layoutNames(options))) {
    return *status;
  }
  kit::SetAttackKeys(options.attackKeys);
  kit::SetMusicVolume(options.musicVolume);
  kit::SetSoundVolume(options.soundVolume);
  if (!options.recordPath.empty()) return playAndRecord(options);
  if (!options.replayPath.empty()) return showReplay(options);
  return runTorvak({}, options);
}

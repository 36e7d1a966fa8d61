// Records a game as torvak --record does, with the game's own recorder, but
// under the headless kit and with the keys of a key script: many distinct
// real replays for the board's tests, cheaply.
//   record_game DATA_DIR SEED KEY_SCRIPT OUT_FILE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/entry.h"
#include "input/input_error.h"
#include "input/key_script.h"
#include "platform/kit_control.h"
#include "replay/replay_recorder.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: record_game DATA_DIR SEED KEY_SCRIPT OUT_FILE\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[4]);
  try {
    const KeyScript keys = loadKeyScript(argv[3]);
    std::filesystem::current_path(argv[1]);
    kit::UseHeadless(true);
    kit::SetRandomSeed(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    int64_t nextFrame = 1;
    bool onEpitaph = false;
    kit::SetKeyboardSource([&](uint8_t state[256]) { keys.fill(onEpitaph ? -1 : nextFrame, state); });
    ReplayRecorder recorder(out.string());
    RunHooks hooks = recorder.hooks();
    const auto presented = hooks.framePresented;
    hooks.framePresented = [&](int32_t frameNumber, int32_t skyPhase, const Giant& giant) {
      presented(frameNumber, skyPhase, giant);
      nextFrame = int64_t{frameNumber} + 1;
    };
    const auto ended = hooks.loopEnded;
    hooks.loopEnded = [&] {
      ended();
      onEpitaph = true;
    };
    const int exitCode = runTorvak(hooks, {});
    const std::string writeError = recorder.finish(exitCode);
    if (!writeError.empty()) {
      std::fprintf(stderr, "record_game: %s\n", writeError.c_str());
      return 1;
    }
    return exitCode;
  } catch (const InputError& error) {
    std::fprintf(stderr, "record_game: %s\n", error.what());
    return 2;
  }
}

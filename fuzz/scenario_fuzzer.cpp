// The headless runner's scenario path on hostile input. An input is a
// scenario (JSON), a NUL byte and a key script; without a NUL it is all
// scenario. The runner's readers accept or refuse them; an accepted pair is
// applied to a fresh battle, which then runs up to 200 frames of the frame
// loop with the keys of the script, fewer if the death fade ends it. Every
// frame is written to a state log line, as the runner does, and thrown away.
// The epitaph screen is left out: its 300-odd frames would make a run slow,
// and of the fuzzed state it only prints two numbers (tests/extreme_values_test
// reaches it with a wrapped frame number).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/frame.h"
#include "input/key_script.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "state/battle_state.h"
#include "tools/sim/scenario.h"
#include "tools/sim/sim_error.h"
#include "tools/sim/state_log.h"

namespace {

constexpr int kFrames = 200;
constexpr uint32_t kSeed = 1;

// A battle as the entry point builds it, pictures loaded, copied for each run;
// kept to the end of the process, never destroyed after the asset caches.
const Battle* freshBattle = nullptr;

// The game reads its assets as src/... from the data folder, so the fuzzer
// works there. libFuzzer reads its command line only after
// LLVMFuzzerInitialize, so the paths on it (corpus folders, artifact
// prefixes, dictionaries) are made absolute first; argv[0] must stay.
std::vector<std::string> arguments;
std::vector<char*> argumentPointers;

void makePathsAbsolute(int* argc, char*** argv) {
  arguments.assign(*argv, *argv + *argc);
  for (size_t i = 1; i < arguments.size(); ++i) {
    std::string& argument = arguments[i];
    if (argument.empty()) continue;
    if (argument[0] != '-') {
      argument = std::filesystem::absolute(argument).string();
      continue;
    }
    for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      if (argument.rfind(flag, 0) == 0 && argument.size() > flag.size()) {
        argument = flag + std::filesystem::absolute(argument.substr(flag.size())).string();
      }
    }
  }
  argumentPointers.clear();
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  *argv = argumentPointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  makePathsAbsolute(argc, argv);
  std::filesystem::current_path(TORVAK_DATA_DIR);
  kit::UseHeadless(true);
  if (InitKit() != 0) abort();
  SetDrawTarget(-2);
  SetColorKey(255, 0, 255);
  freshBattle = new Battle;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  Scenario scenario;
  KeyScript keys;
  try {
    scenario = parseScenario(input.substr(0, nul), "scenario");
    if (nul != std::string::npos) keys = parseKeyScript(input.substr(nul + 1), "keys");
  } catch (const SimInputError&) {
    return 0;  // refused, as the runner refuses it
  }

  battle = *freshBattle;
  kit::SetRandomSeed(kSeed);
  scenario.apply(battle->frameNumber, battle->skyPhase);
  for (int frame = 0; frame < kFrames && battle->fadeCounter != 0; ++frame) {
    keys.fill(int64_t{battle->frameNumber} + 1, battle->keyState.data());
    runFrame(scenario.spawnSchedule);
    frameLogLine(*battle, kit::TakeStartedSounds());
  }
  kit::TakeStartedSounds();
  return 0;
}

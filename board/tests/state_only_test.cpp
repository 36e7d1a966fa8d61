// The state-only kit, which the verifier plays on, keeps every value of the
// battle: the seeded games of play.unchanged, scenarios of every enemy state
// and effect kind, and the recorded replays give the runner the same log,
// byte for byte (every value the checksum takes, the sounds started too), and
// the same checksum after every frame, with and without drawing and sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/tests/verify_support.h"
#include "enemies/enemy_states.h"
#include "game/entry.h"
#include "input/key_script.h"
#include "platform/kit_control.h"
#include "replay/battle_checksum.h"
#include "state/battle_state.h"

namespace {

struct Game {
  std::string what;
  uint32_t seed = 1;
  std::string keys;      // a key script
  std::string scenario;  // JSON, or empty
  int frames = -1;       // a frame limit, or none
};

std::vector<Game> seededGames() {
  // As play.unchanged plays them: seed 7 to its epitaph, 19,752 frames.
  std::string twoKeys;
  for (int first = 1, i = 0; first <= 12000; first += 37, ++i) {
    twoKeys += std::to_string(first) + "-" + std::to_string(first + 20) + " " +
               "ZXCVZCXV"[i % 8] + "," + "VCXZ"[i % 4] + "\n";
  }
  return {
      {"seed 7, the keys in turn", 7, keysInTurn(20000, 24), "", -1},
      {"seed 99, two keys at once", 99, twoKeys, "", 12000},
      {"seed 1, no key", 1, "", "", 3000},
  };
}

// Every enemy state near the giant and far off, every effect kind, and a
// giant about to fall, each under the attacks in turn.
std::vector<Game> scenarioGames() {
  std::vector<Game> games;
  for (const EnemyStateEntry& entry : kEnemyStates) {
    const std::string state = entry.name;
    games.push_back(
        {"a " + state, 3, keysInTurn(900, 15, "ZXCVZC"),
         R"({"spawnSchedule": false, "enemies": [)"
         R"({"state": ")" + state + R"(", "x": 330, "y": 200, "hp": 5, "vx": -2},)"
         R"({"state": ")" + state + R"(", "x": 560, "y": 120, "hp": 30, "vx": -3, "vy": 1}]})",
         900});
  }
  for (const char* kind : {"Beam", "Blast", "ShockWave", "DeflectedArrow", "Soul"}) {
    games.push_back({std::string("a ") + kind, 4, keysInTurn(600, 20),
                     R"({"enemies": [{"state": "Walk", "x": 400, "y": 208}],)"
                     R"( "effects": [{"kind": ")" + std::string(kind) +
                         R"(", "delay": 3, "x": 380, "y": 190, "vx": -1}]})",
                     600});
  }
  games.push_back({"a giant about to fall, to its epitaph", 5, keysInTurn(300, 10),
                   R"({"giantHp": 3, "frameNumber": 20000, "killCount": 77})", -1});
  return games;
}

void expectSameLog(const std::string& what, const std::string& arguments);

void expectSameLog(const Game& game) {
  std::string arguments = "--seed " + std::to_string(game.seed) + " --log -";
  std::vector<std::string> files;
  if (!game.keys.empty()) {
    files.push_back(writeTempFile(game.keys));
    arguments += " --keys '" + files.back() + "'";
  }
  if (!game.scenario.empty()) {
    files.push_back(writeTempFile(game.scenario));
    arguments += " --scenario '" + files.back() + "'";
  }
  if (game.frames >= 0) arguments += " --frames " + std::to_string(game.frames);
  expectSameLog(game.what, arguments);
  for (const std::string& file : files) std::filesystem::remove(file);
}

void expectSameLog(const std::string& what, const std::string& arguments) {
  SCOPED_TRACE(what);
  const ProgramRun full = runSimProgram(arguments);
  const ProgramRun stateOnly = runSimProgram(arguments + " --state-only");
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(stateOnly.status, full.status) << stateOnly.err;
  EXPECT_EQ(stateOnly.err, full.err);
  EXPECT_GT(full.out.size(), 1000u);
  // Not EXPECT_EQ: a log is megabytes; the first line that differs is shown.
  if (stateOnly.out == full.out) return;
  size_t at = 0;
  while (at < full.out.size() && at < stateOnly.out.size() && full.out[at] == stateOnly.out[at]) {
    ++at;
  }
  const size_t line = full.out.rfind('\n', at) + 1;
  ADD_FAILURE() << "the logs differ from\n  " << full.out.substr(line, 300) << "\n  "
                << stateOnly.out.substr(line, 300);
}

TEST(StateOnly, SeededGamesLogTheSame) {
  for (const Game& game : seededGames()) expectSameLog(game);
}

TEST(StateOnly, ScenariosOfEveryStateAndEffectLogTheSame) {
  for (const Game& game : scenarioGames()) expectSameLog(game);
}

TEST(StateOnly, RecordedReplaysLogTheSameAndMatchEveryChecksum) {
  const std::vector<std::string> replays = recordedReplays();
  ASSERT_GE(replays.size(), 2u);
  // Exit status 0 from both: every checksum of each replay matched.
  for (const std::string& path : replays) expectSameLog(path, "--replay '" + path + "' --log -");
}

// The checksum after every frame, and the values the log leaves out, in
// this process.
struct FrameState {
  uint64_t checksum;
  int32_t barColour;
  bool operator==(const FrameState&) const = default;
};

std::vector<FrameState> playHere(const Game& game, bool stateOnly) {
  const KeyScript keys = parseKeyScript(game.keys, "keys");
  std::vector<FrameState> frames;
  int64_t nextFrame = 1;
  kit::UseHeadless(true);
  kit::UseStateOnly(stateOnly);
  kit::SetRandomSeed(game.seed);
  kit::SetKeyboardSource([&](uint8_t state[256]) { keys.fill(nextFrame, state); });
  RunHooks hooks;
  hooks.framePresented = [&](int32_t frameNumber, int32_t, const Giant&) {
    nextFrame = int64_t{frameNumber} + 1;
    frames.push_back({battleChecksum(*battle), battle->hpBarColor});
    if (game.frames >= 0 && int64_t(frames.size()) >= game.frames) kit::CloseWindow();
  };
  hooks.loopEnded = [&] { nextFrame = -1; };
  EXPECT_EQ(runTorvak(hooks), 0);
  kit::SetKeyboardSource(nullptr);
  kit::UseStateOnly(false);
  return frames;
}

TEST(StateOnly, SeededGamesHaveTheSameChecksumAfterEveryFrame) {
  for (const Game& game : seededGames()) {
    SCOPED_TRACE(game.what);
    const std::vector<FrameState> full = playHere(game, false);
    const std::vector<FrameState> stateOnly = playHere(game, true);
    ASSERT_GT(full.size(), 2000u);
    ASSERT_EQ(stateOnly.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
      ASSERT_EQ(stateOnly[i], full[i]) << "after frame " << i + 1;
    }
  }
}

}  // namespace

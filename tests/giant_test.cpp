// The giant: which key starts which attack, the attacks' timing, frames and
// sounds, the shake when its hit points change and the soul at its death.
#include "giant/giant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "tests/battle_fixture.h"

namespace {

using GiantTest = BattleTest;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

TEST(GiantRun, KeyPriorityAndTheFirstStrikeOfEachAttack) {
  // A flyer hangs still at (300, 100), inside both close zones and 80 pixels
  // from the clap: the blow strikes it on frame 8, the thrust on frame 20,
  // the shock wave's ring of 90 on frame 17; the beam's blasts never reach it.
  const std::string scenario =
      R"({"spawnSchedule": false, "enemies": [{"state": "Flyer", "x": 300, "y": 100, "vx": 0}]})";
  struct Case {
    std::string keys;
    int timer;  // index in the log's giant array: P, needle, beam, clap
    int killFrame;
  };
  const Case cases[] = {
      {"1-72 ZXCV", 0, 8}, {"1-72 XCV", 1, 20}, {"1-72 CV", 2, 0}, {"1-72 V", 3, 17}};
  for (const Case& c : cases) {
    const SimRun run = runSim(scenario, c.keys, 72);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (int f = 1; f <= 72; ++f) {
      const nlohmann::json line = run.frame(f);
      // Held, the key restarts the attack on the update after it ends.
      const int timer = (f - 1) % 24 == 23 ? 0 : (f - 1) % 24 + 1;
      std::vector<int> timers(4, 0);
      timers[c.timer] = timer;
      EXPECT_EQ(line["giant"], timers) << c.keys << ", frame " << f;
      EXPECT_EQ(line["kills"], c.killFrame && f >= c.killFrame ? 1 : 0)
          << c.keys << ", frame " << f;
    }
  }
}

TEST_F(GiantTest, AHeldKeyRepeatsItsAttackEvery24Updates) {
  saveImage("strip.png", [] { DrawRectangle(0, 0, 96, 16, MakeColor(0, 0, 255), 1); });
  const ImageRef strip = acquireImageStrip("src/strip.png", 6, 6, 16, 16);
  // The frame shown for timer values 1 to 24; -1 keeps the frame shown before.
  const std::vector<int> closeBlowFrames = {-1, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3,
                                            3,  3, 3, 3, 3, 3, 3, 3, 3, 3, 3, -1};
  const std::vector<int> otherFrames = {-1, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3,
                                        3,  3, 3, 4, 4, 4, 4, 5, 5, 5, 5, -1};
  struct Case {
    int key;
    int32_t Giant::*timer;
    ImageRef Giant::*images;
    const std::vector<int>& frames;
    std::vector<int> events;  // updates that add effects, counting the first as 0
    size_t effectsPerEvent;
  };
  const Case cases[] = {
      {kKeyZ,
       &Giant::closeBlowTimer,
       &Giant::closeBlowImages,
       closeBlowFrames,
       {7, 31, 55},
       1},  // a deflected arrow
      {kKeyX, &Giant::needleTimer, &Giant::needleImages, otherFrames, {19, 43, 67}, 1},
      {kKeyC, &Giant::beamTimer, &Giant::beamImages, otherFrames, {0, 24, 48}, 11},
      {kKeyV, &Giant::clapTimer, &Giant::clapImages, otherFrames, {11, 35, 59}, 1},
  };
  for (const Case& c : cases) {
    resetBattleState();
    Giant giant;
    giant.*c.images = strip;
    battle->keyState[c.key] = 1;
    int32_t shown = giant.currentImage;  // the waiting giant
    std::vector<int> events;
    for (int n = 0; n < 72; ++n) {
      battle->enemyList.assign(1, makeEnemy(Arrow, 300, 100));  // a target in both close zones
      battle->effectList.clear();
      giant.update();
      const int32_t timer = n % 24 == 23 ? 0 : n % 24 + 1;
      EXPECT_EQ(giant.*c.timer, timer) << "key " << c.key << ", update " << n;
      EXPECT_EQ(giant.closeBlowTimer + giant.needleTimer + giant.beamTimer + giant.clapTimer,
                timer);
      if (c.frames[n % 24] >= 0) shown = imageFrame(strip, c.frames[n % 24]);
      EXPECT_EQ(giant.currentImage, shown) << "key " << c.key << ", update " << n;
      if (!battle->effectList.empty()) {
        events.push_back(n);
        EXPECT_EQ(battle->effectList.size(), c.effectsPerEvent);
      }
    }
    EXPECT_EQ(events, c.events) << "key " << c.key;
  }
}

// Runs the runner in a data folder of its own holding a short sound under
// each name given, so that their starts show in the log.
std::vector<nlohmann::json> runWithSounds(const std::vector<std::string>& sounds,
                                          const std::string& keys, int frames) {
  const std::string dir = makeTempDir();
  std::filesystem::create_directory(dir + "/src");
  for (const std::string& name : sounds) {
    std::filesystem::copy_file(std::string(TORVAK_TEST_DIR) + "/fixtures/sine_22050_mono.mp3",
                               dir + "/" + name);
  }
  const SimRun run = runSim(R"({"spawnSchedule": false})", keys, frames, "", 1, dir);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::filesystem::remove_all(dir);
  return run.lines;
}

TEST(GiantRun, AttackSoundsStartOnTheirFrames) {
  const std::string blow = "src/sen_ge_sgun01.mp3", thrust = "src/sen_ka_daiken_utiai01.mp3",
                    beam = "src/sen_mi_lasergun01.mp3", clap = "src/sen_ge_hasai02.mp3",
                    blast = "src/sen_mi_lasergun04.mp3";
  const std::vector<nlohmann::json> lines =
      runWithSounds({blow, thrust, beam, clap, blast}, "1 Z\n30 X\n60 C\n90 V\n", 150);
  std::map<int, std::vector<std::string>> expected = {
      {8, {blow}}, {41, {thrust}}, {60, {beam}}, {101, {clap}}};
  // The beam's ten blasts go off on their updates 60, 63, ..., 87.
  for (int delay = 60; delay <= 87; delay += 3) expected[59 + delay] = {blast};
  ASSERT_EQ(lines.size(), 151u);
  for (int f = 1; f <= 150; ++f) {
    const std::vector<std::string> sounds = lines[f - 1]["sounds"];
    EXPECT_EQ(sounds, expected[f]) << "frame " << f;
  }
}

TEST_F(GiantTest, ShakesForOneUpdateAfterEachChangeOfHitPoints) {
  // The waiting giant is one white column at x = 10 of its picture.
  saveImage("player_wait.png", [] { DrawRectangle(10, 0, 11, 240, MakeColor(255, 255, 255), 1); });
  resetBattleState();  // the battle's own giant let go of the picture from before the save
  Giant giant;
  struct Step {
    int32_t hp;
    int x;
  };
  // The first update takes the hit points as they are; up counts as a change too.
  const Step steps[] = {{500, 100}, {500, 100}, {499, 96}, {499, 100},
                        {490, 96},  {480, 96},  {485, 96}, {485, 100}};
  for (const Step& step : steps) {
    battle->giantHp = step.hp;
    clearScreen(0);
    giant.update();
    EXPECT_EQ(backBufferPixel(step.x + 10, 100), kWhite) << "hp " << step.hp;
    EXPECT_EQ(backBufferPixel((step.x == 96 ? 100 : 96) + 10, 100), kBlack) << "hp " << step.hp;
  }
}

TEST_F(GiantTest, TheSoulLeavesOnceWhenHitPointsFirstReachZeroOrBelow) {
  struct Case {
    std::vector<int32_t> hp;  // before each update
    int soulAt;               // the update that releases it; -1: none
  };
  const Case cases[] = {
      {{1, 0, 0, -3}, 1}, {{640, 5, -2, -10}, 2}, {{3, 3, 3}, -1}, {{0, 0, -1}, -1}};
  for (const Case& c : cases) {
    resetBattleState();
    Giant giant;
    for (size_t i = 0; i < c.hp.size(); ++i) {
      battle->giantHp = c.hp[i];
      giant.update();
      const bool released = c.soulAt >= 0 && static_cast<int>(i) >= c.soulAt;
      ASSERT_EQ(battle->effectList.size(), released ? 1u : 0u) << "update " << i;
      if (released) {
        EXPECT_EQ(fieldsOf(battle->effectList[0]), (Fields{Soul, 0, 0, 0, 50, 0, 0}));
      }
    }
  }
}

TEST_F(GiantTest, DeathStopsTheRunningAttackWhereItIs) {
  Giant giant;
  battle->keyState[kKeyX] = 1;
  for (int n = 0; n < 15; ++n) giant.update();
  ASSERT_EQ(giant.needleTimer, 15);
  const int32_t shown = giant.currentImage;

  battle->giantHp = 0;
  battle->keyState[kKeyZ] = 1;
  battle->enemyList.push_back(makeEnemy(Arrow, 300, 100));  // where the thrust would strike
  for (int n = 0; n < 30; ++n) giant.update();
  EXPECT_EQ(giant.needleTimer, 15);
  EXPECT_EQ(giant.closeBlowTimer, 0);
  EXPECT_EQ(giant.currentImage, shown);
  EXPECT_EQ(battle->enemyList[0].timer, 0);
  ASSERT_EQ(battle->effectList.size(), 1u);
  EXPECT_EQ(battle->effectList[0].kind, Soul);
}

}  // namespace

// A fresh battle for the in-process tests of the giant, its hit rules, the
// effects and the enemy records: the headless kit running in an empty data
// folder of its own (so no asset of the game is loaded; a test saves the few
// pictures it draws from), the program-wide state at its start values, and
// the generator's draws mirrored so a test knows the random numbers to come.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "effects/effect.h"
#include "enemies/enemy.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "state/battle_state.h"
#include "tests/kit_random.h"
#include "tests/test_support.h"

inline Enemy makeEnemy(int32_t state, int32_t x, int32_t y, int32_t vx = 0, int32_t vy = 0,
                       int32_t timer = 0) {
  Enemy enemy(x, y, state);
  enemy.vx = vx;
  enemy.vy = vy;
  enemy.timer = timer;
  return enemy;
}

// A record's numbers in log order: state, timer, hp, x, y, vx, vy; and an
// effect's: kind, counter, delay, x, y, vx, vy.
using Fields = std::array<int64_t, 7>;
inline Fields fieldsOf(const Enemy& e) { return {e.state, e.timer, e.hp, e.x, e.y, e.vx, e.vy}; }
inline Fields fieldsOf(const Effect& e) {
  return {e.kind, e.counter, e.delay, e.x, e.y, e.vx, e.vy};
}

class BattleTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kSeed = 7;

  BattleTest() { resetBattleState(); }
  // The battle's records and pictures go while the kit still runs.
  ~BattleTest() override { battle.reset(); }

  static void clearScreen(int colour) {
    DrawRectangle(0, 0, kScreenWidth, kScreenHeight, colour, 1);
  }

  // Saves a picture as src/<name> of the test's data folder: the colour key
  // everywhere except what paint draws.
  void saveImage(const std::string& name, const std::function<void()>& paint) {
    clearScreen(MakeColor(255, 0, 255));
    paint();
    ASSERT_TRUE(kit::WriteBackBufferPng(folder_.path + "/src/" + name));
  }

  KitRandom draws{kSeed};  // what RandomUpTo will hand out

 private:
  struct Folder {
    Folder() : path(makeTempDir()) { std::filesystem::create_directory(path + "/src"); }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
  };
  Folder folder_;
  HeadlessKit kit_{folder_.path, kSeed};
};

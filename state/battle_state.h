// The battle's state as one value: everything the giant, the enemies, the
// effects and the frame loop read and change. A run starts from a fresh
// value; a snapshot is a copy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "assets/image_cache.h"
#include "effects/effect.h"
#include "enemies/enemy.h"
#include "giant/giant.h"

constexpr int32_t kGiantFullHp = 640;
constexpr int32_t kDayFrames = 1530;  // one turn of the sky: a day of the battle
constexpr int32_t kDeathFadeFrames = 655;

// Each start value is written here once. Adding a member takes one more
// entry in state/battle_fields.h; a check there fails until it is made.
struct Battle {
  // Also the width of the hit-point bar. Play only lowers it; the runner's
  // scenarios and the crowd start (game/crowd.cpp) may set any value.
  int32_t giantHp = kGiantFullHp;
  uint32_t killCount = 0;               // enemies defeated
  std::array<uint8_t, 256> keyState{};  // 1 while the key with that scan code is down
  // The live list, updated and drawn every frame, and the records that
  // enemies create during the enemy pass, merged in on the next frame.
  // Declared in this order, so effectList goes first, then spawnQueue, then
  // enemyList.
  std::vector<Enemy> enemyList;
  std::vector<Enemy> spawnQueue;
  std::vector<Effect> effectList;
  int32_t fadeCounter = kDeathFadeFrames;  // frames left of the death fade; the loop ends at 0
  int32_t hpBarColor = -1;                 // flips between black and white every frame
  int32_t skyPhase = 0;
  int32_t frameNumber = 0;  // the first frame is number 1
  Giant giant;
  ImageRef backgroundImage = acquirePicture(kBattlefieldPicture);
};

// The battle of this run. Program-wide because every update operation of the
// records reads or changes it; empty until the first reset, since its
// pictures are loaded by the running kit. Made after the asset registries,
// so it goes before them at exit.
extern std::optional<Battle> battle;

// A fresh battle: full hit points, no kill, no key down, no enemy or effect,
// the fade not begun, the bar white next, a new giant.
void resetBattleState();

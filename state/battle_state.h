// The battle's state, in one place: the program-wide values that the giant,
// the enemies, the effects and the frame loop read and change, the entry
// point's own Battle record, and the one reset that puts them back to the
// start of a run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "assets/image_cache.h"
#include "effects/effect.h"
#include "enemies/enemy.h"
#include "giant/giant.h"

extern int32_t giantHp;        // also the width of the hit-point bar; never raised
extern uint32_t killCount;     // enemies defeated
extern uint8_t keyState[256];  // 1 while the key with that scan code is down

constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyC = 46;
constexpr int kKeyV = 47;

// The live list, updated and drawn every frame, and the records that enemies
// create during the enemy pass, merged in on the next frame.
extern std::vector<Enemy> enemyList;
extern std::vector<Enemy> spawnQueue;
extern std::vector<Effect> effectList;

extern int32_t fadeCounter;  // frames left of the death fade; the loop ends at 0
extern int32_t hpBarColor;   // flips between black and white every frame

// What the entry point owns and hands to every frame.
struct Battle {
  ImageRef backgroundImage = acquireImage("src/bg.png");
  Giant giant;
  int32_t skyPhase = 0;
  int32_t frameNumber = 0;  // the first frame is number 1
};

// Puts every program-wide value back to its start: full hit points, no kill,
// no key down, no enemy or effect, the fade not begun, the bar white next.
// A fresh Battle is the start of the rest.
void resetBattleState();

// The whole battle at one moment, to go back to it.
struct BattleSnapshot {
  Battle battle;
  int32_t giantHp;
  uint32_t killCount;
  std::array<uint8_t, 256> keyState;
  std::vector<Enemy> enemyList;
  std::vector<Enemy> spawnQueue;
  std::vector<Effect> effectList;
  int32_t fadeCounter;
  int32_t hpBarColor;
};
BattleSnapshot takeBattleSnapshot(const Battle& battle);
void restoreBattleSnapshot(const BattleSnapshot& snapshot, Battle& battle);

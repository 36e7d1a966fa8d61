/*
 * Replaces the battle's enemies and effects with a fixed, repeatable crowd and can start the game
 * from it. The enemies take the allowed states in turn and are spread by stepping through a range
 * and wrapping. The effects are then set up by hand.
 */
#include "game/crowd.h"

#include <vector>

#include "enemies/enemy_states.h"
#include "game/entry.h"
#include "state/battle_state.h"

namespace {

// The crowd stands from x = 220 over 420 pixels, 37 apart, those in the air
// from 30 pixels down over 120, 13 apart; all start 3 pixels a frame up.
constexpr int32_t kCrowdLeft = 220;
// Width and spacing share no factor, so positions repeat only after 420 enemies: enemy 12 stands
// at 220 + 444 % 420 = 244, between the first two. The 120 and 13 of the air work the same way.
constexpr int32_t kCrowdWidth = 420;
constexpr int32_t kCrowdSpacing = 37;
constexpr int32_t kCrowdAirTop = 30;
constexpr int32_t kCrowdAirHeight = 120;
constexpr int32_t kCrowdAirSpacing = 13;
constexpr int32_t kCrowdVy = -3;
// The blasts go off 10 to 37 frames into the stretch.
constexpr int32_t kBlastsUnderWay = 50;
constexpr int32_t kDeflectedArrowX = 250;
constexpr int32_t kDeflectedArrowY = 100;
constexpr int32_t kDeflectedArrowVx = 6;
constexpr int32_t kSoulY = 120;

}  // namespace

void fillCrowd(int n) {
  std::vector<const EnemyStateEntry*> states;
  for (const EnemyStateEntry& entry : kEnemyStates) {
    if (entry.crowd != InCrowd::LeftOut) states.push_back(&entry);
  }
  battle->enemyList.clear();
  for (int i = 0; i < n; ++i) {
    const EnemyStateEntry& entry = *states[static_cast<size_t>(i) % states.size()];
    const int32_t y = entry.crowd == InCrowd::InTheAir
                          ? kCrowdAirTop + (i * kCrowdAirSpacing) % kCrowdAirHeight
                          : kSoldierGroundY;
    Enemy enemy(kCrowdLeft + (i * kCrowdSpacing) % kCrowdWidth, y, entry.state);
    enemy.vx = entry.crowdVx;
    enemy.vy = kCrowdVy;
    battle->enemyList.push_back(enemy);
  }
  battle->effectList.clear();
  // One blast for each delay step, the last delay included.
  for (int32_t delay = kFirstBlastDelay; delay <= kLastBlastDelay; delay += kBlastDelayStep) {
    Effect blast(delay, Blast);
    blast.counter = kBlastsUnderWay;
    battle->effectList.push_back(blast);
  }
  battle->effectList.push_back(Effect(0, Beam));
  battle->effectList.push_back(Effect(0, ShockWave));
  Effect arrow(0, DeflectedArrow);
  arrow.x = kDeflectedArrowX;
  arrow.y = kDeflectedArrowY;
  arrow.vx = kDeflectedArrowVx;
  battle->effectList.push_back(arrow);
  Effect soul(0, Soul);
  soul.y = kSoulY;
  battle->effectList.push_back(soul);
}

int runCrowd(int n) {
  RunHooks hooks;
  // The hook runs after the battle has been reset, so the reset does not wipe the crowd.
  hooks.beforeMusic = [n](Giant&, int32_t&, int32_t&) {
    battle->giantHp = kUndyingHp;
    fillCrowd(n);
  };
  return runTorvak(hooks);
}

#include "enemies/enemy.h"

#include <cstddef>
#include <utility>

#include "enemies/enemy_states.h"
#include "platform/kit.h"
#include "state/battle_state.h"
#include "state/list_update.h"

namespace {
constexpr int32_t kFlyerTopY = 30;
constexpr int32_t kFlyerHeightSpread = 120;

// Every state's pictures, in the order of the states, which is the order in
// which they first load.
template <std::size_t... state>
std::array<ImageRef, EnemyStateCount> picturesOfTheStates(std::index_sequence<state...>) {
  return {acquirePicture(*kEnemyStates[state].pictures)...};
}
}  // namespace

Enemy::Enemy(int32_t startX, int32_t startY, int32_t startState)
    : state(startState),
      x(startX),
      y(startY),
      pictures(picturesOfTheStates(std::make_index_sequence<EnemyStateCount>{})) {}

Enemy arrivingFlyer() {
  const int32_t y = kFlyerTopY + RandomUpTo(kFlyerHeightSpread);
  Enemy flyer(kScreenWidth, y, Flyer);
  flyer.vx = -1 - RandomUpTo(1);
  return flyer;
}

void mergeSpawnQueue() {
  battle->enemyList.insert(battle->enemyList.end(), battle->spawnQueue.begin(),
                           battle->spawnQueue.end());
  battle->spawnQueue.clear();
}

// Enemies made during the pass go to spawnQueue, so the list stays as it is.
void updateEnemies() { updateAndRemoveFinished(battle->enemyList); }

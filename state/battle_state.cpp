#include "state/battle_state.h"

#include <algorithm>

#include "assets/asset_lifetime.h"

int32_t giantHp = 640;
uint32_t killCount = 0;
uint8_t keyState[256] = {};

namespace {
template <typename Record>
std::vector<Record> makeList() {
  initAssetCaches();  // the caches must outlive every record
  return {};
}
}  // namespace

// Made in this order, so at exit effectList goes first, then spawnQueue,
// then enemyList.
std::vector<Enemy> enemyList = makeList<Enemy>();
std::vector<Enemy> spawnQueue = makeList<Enemy>();
std::vector<Effect> effectList = makeList<Effect>();

int32_t fadeCounter = 655;
int32_t hpBarColor = -1;

void resetBattleState() {
  giantHp = 640;
  killCount = 0;
  std::fill(std::begin(keyState), std::end(keyState), uint8_t{0});
  enemyList.clear();
  spawnQueue.clear();
  effectList.clear();
  fadeCounter = 655;
  hpBarColor = -1;
}

BattleSnapshot takeBattleSnapshot(const Battle& battle) {
  BattleSnapshot snapshot{.battle = battle,
                          .giantHp = giantHp,
                          .killCount = killCount,
                          .keyState = {},
                          .enemyList = enemyList,
                          .spawnQueue = spawnQueue,
                          .effectList = effectList,
                          .fadeCounter = fadeCounter,
                          .hpBarColor = hpBarColor};
  std::copy(std::begin(keyState), std::end(keyState), snapshot.keyState.begin());
  return snapshot;
}

void restoreBattleSnapshot(const BattleSnapshot& snapshot, Battle& battle) {
  battle = snapshot.battle;
  giantHp = snapshot.giantHp;
  killCount = snapshot.killCount;
  std::copy(snapshot.keyState.begin(), snapshot.keyState.end(), std::begin(keyState));
  enemyList = snapshot.enemyList;
  spawnQueue = snapshot.spawnQueue;
  effectList = snapshot.effectList;
  fadeCounter = snapshot.fadeCounter;
  hpBarColor = snapshot.hpBarColor;
}

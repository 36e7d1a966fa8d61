#include "enemies/enemy.h"

#include <string>

#include "platform/kit.h"
#include "state/battle_state.h"
#include "state/list_update.h"

namespace {
// The paths as strings made once: a construction looks them up without first
// copying each literal into a temporary.
const std::string kEnemyRun = "src/enemy_run.png";
const std::string kEnemyAttack = "src/enemy_attack.png";
const std::string kEnemy2Run = "src/enemy2_run.png";
const std::string kEnemy2Damage = "src/enemy2_damage.png";
const std::string kEnemy3 = "src/enemy3.png";
const std::string kURun = "src/u_run.png";
const std::string kUJump = "src/u_jump.png";
const std::string kUNJump = "src/u_n_jump.png";
const std::string kUAttack = "src/u_attack.png";
const std::string kUDamage = "src/u_damage.png";

constexpr int32_t kFlyerTopY = 30;
constexpr int32_t kFlyerHeightSpread = 120;
}  // namespace

Enemy::Enemy(int32_t startX, int32_t startY, int32_t startState)
    : state(startState),
      x(startX),
      y(startY),
      soldierRunImages(acquireImageStrip(kEnemyRun, 6, 6, 16, 16)),
      soldierShootImages(acquireImageStrip(kEnemyAttack, 6, 6, 16, 16)),
      flyerImage(acquireImage(kEnemy2Run)),
      flyerFallImages(acquireImageStrip(kEnemy2Damage, 4, 4, 16, 16)),
      summonerImages(acquireImageStrip(kEnemy3, 6, 6, 16, 16)),
      bruteRunImages(acquireImageStrip(kURun, 6, 6, 32, 32)),
      bruteHopImage(acquireImage(kUJump)),
      bruteLeapImage(acquireImage(kUNJump)),
      bruteSlashImages(acquireImageStrip(kUAttack, 10, 10, 128, 128)),
      bruteKnockbackImage(acquireImage(kUDamage)) {}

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

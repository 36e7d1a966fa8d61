#include "enemies/enemy.h"

#include <algorithm>

#include "assets/asset_lifetime.h"

namespace {
std::vector<Enemy> makeEnemyList() {
  initAssetCaches();  // the caches must outlive every record
  return {};
}
}  // namespace

std::vector<Enemy> enemyList = makeEnemyList();
std::vector<Enemy> spawnQueue = makeEnemyList();

Enemy::Enemy(int32_t startX, int32_t startY, int32_t startState)
    : state(startState),
      x(startX),
      y(startY),
      imgEnemyRun(acquireImageStrip("src/enemy_run.png", 6, 6, 16, 16)),
      imgEnemyAttack(acquireImageStrip("src/enemy_attack.png", 6, 6, 16, 16)),
      imgEnemy2Run(acquireImage("src/enemy2_run.png")),
      imgEnemy2Damage(acquireImageStrip("src/enemy2_damage.png", 4, 4, 16, 16)),
      imgEnemy3(acquireImageStrip("src/enemy3.png", 6, 6, 16, 16)),
      imgURun(acquireImageStrip("src/u_run.png", 6, 6, 32, 32)),
      imgUJump(acquireImage("src/u_jump.png")),
      imgUNJump(acquireImage("src/u_n_jump.png")),
      imgUAttack(acquireImageStrip("src/u_attack.png", 10, 10, 128, 128)),
      imgUDamage(acquireImage("src/u_damage.png")) {}

void mergeSpawnQueue() {
  enemyList.insert(enemyList.end(), spawnQueue.begin(), spawnQueue.end());
  spawnQueue.clear();
}

void updateEnemies() {
  // Survivors move down over the earliest freed place, keeping their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < enemyList.size(); ++i) {
    if (enemyList[i].update()) continue;
    if (kept != i) enemyList[kept] = enemyList[i];
    ++kept;
  }
  enemyList.erase(enemyList.begin() + static_cast<std::ptrdiff_t>(kept), enemyList.end());
}

#include "enemies/enemy.h"

#include <string>

#include "state/battle_state.h"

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
}  // namespace

Enemy::Enemy(int32_t startX, int32_t startY, int32_t startState)
    : state(startState),
      x(startX),
      y(startY),
      imgEnemyRun(acquireImageStrip(kEnemyRun, 6, 6, 16, 16)),
      imgEnemyAttack(acquireImageStrip(kEnemyAttack, 6, 6, 16, 16)),
      imgEnemy2Run(acquireImage(kEnemy2Run)),
      imgEnemy2Damage(acquireImageStrip(kEnemy2Damage, 4, 4, 16, 16)),
      imgEnemy3(acquireImageStrip(kEnemy3, 6, 6, 16, 16)),
      imgURun(acquireImageStrip(kURun, 6, 6, 32, 32)),
      imgUJump(acquireImage(kUJump)),
      imgUNJump(acquireImage(kUNJump)),
      imgUAttack(acquireImageStrip(kUAttack, 10, 10, 128, 128)),
      imgUDamage(acquireImage(kUDamage)) {}

void mergeSpawnQueue() {
  battle->enemyList.insert(battle->enemyList.end(), battle->spawnQueue.begin(),
                           battle->spawnQueue.end());
  battle->spawnQueue.clear();
}

void updateEnemies() {
  // Survivors move down over the earliest freed place, keeping their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < battle->enemyList.size(); ++i) {
    if (battle->enemyList[i].update()) continue;
    if (kept != i) battle->enemyList[kept] = battle->enemyList[i];
    ++kept;
  }
  battle->enemyList.erase(battle->enemyList.begin() + static_cast<std::ptrdiff_t>(kept),
                          battle->enemyList.end());
}

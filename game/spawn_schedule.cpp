#include "game/spawn_schedule.h"

#include "enemies/enemy.h"
#include "platform/kit.h"
#include "state/battle_state.h"

void runSpawnSchedule(int32_t frameNumber) {
  const int32_t cyclePosition = frameNumber % 1800;
  if (cyclePosition == 1700) battle->enemyList.push_back(Enemy(kScreenWidth, 208, Summoner));
  if (cyclePosition == 1799 && battle->killCount > 500u) {
    Enemy brute(kScreenWidth, kBruteGroundY, BruteLeap);
    brute.vx = -3;
    brute.vy = -4;
    battle->enemyList.push_back(brute);
  }
  if (cyclePosition < 1340) {
    // The rate rises by one winning value in 1001 every 200 frames.
    const int32_t spawnRate = frameNumber / 200 + 2;
    if (RandomUpTo(1000) < spawnRate) battle->enemyList.push_back(Enemy(kScreenWidth, 208, Walk));
    if (RandomUpTo(1000) < spawnRate) {
      const int32_t y = RandomUpTo(120) + 30;
      Enemy flyer(kScreenWidth, y, Flyer);
      flyer.vx = -1 - RandomUpTo(1);
      battle->enemyList.push_back(flyer);
    }
  }
}

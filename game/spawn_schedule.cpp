#include "game/spawn_schedule.h"

#include "enemies/enemy.h"
#include "platform/kit.h"
#include "state/battle_state.h"

void runSpawnSchedule(int32_t frameNumber) {
  const int32_t cyclePosition = frameNumber % 1800;
  if (cyclePosition == 1700) enemyList.push_back(Enemy(640, 208, Summoner));
  if (cyclePosition == 1799 && killCount > 500u) {
    Enemy brute(640, 192, BruteLeap);
    brute.vx = -3;
    brute.vy = -4;
    enemyList.push_back(brute);
  }
  if (cyclePosition < 1340) {
    // The rate rises by one winning value in 1001 every 200 frames.
    const int32_t spawnRate = frameNumber / 200 + 2;
    if (RandomUpTo(1000) < spawnRate) enemyList.push_back(Enemy(640, 208, Walk));
    if (RandomUpTo(1000) < spawnRate) {
      const int32_t y = RandomUpTo(120) + 30;
      Enemy flyer(640, y, Flyer);
      flyer.vx = -1 - RandomUpTo(1);
      enemyList.push_back(flyer);
    }
  }
}

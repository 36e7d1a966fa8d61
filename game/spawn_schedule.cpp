#include "game/spawn_schedule.h"

#include "enemies/enemy.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

// Soldiers and flyers arrive at random in the first 1340 frames of a cycle;
// a summoner comes at frame 1700, and once more than 500 enemies have
// fallen, a brute at 1799.
constexpr int32_t kRandomArrivals = 1340;
constexpr int32_t kSummonerArrives = 1700;
constexpr int32_t kBruteArrives = 1799;
constexpr uint32_t kKillsBeforeTheBrute = 500;
constexpr int32_t kBruteVx = -3;
constexpr int32_t kBruteVy = -4;
// Each roll is won by spawnRate of its 1001 values; the rate starts at 2 and
// rises by one every 200 frames.
constexpr int32_t kArrivalRoll = 1000;
constexpr int32_t kFramesPerRateStep = 200;
constexpr int32_t kFirstRate = 2;

}  // namespace

void runSpawnSchedule(int32_t frameNumber) {
  const int32_t cyclePosition = frameNumber % kArrivalCycleFrames;
  if (cyclePosition == kSummonerArrives)
    battle->enemyList.push_back(Enemy(kScreenWidth, kSoldierGroundY, Summoner));
  if (cyclePosition == kBruteArrives && battle->killCount > kKillsBeforeTheBrute) {
    Enemy brute(kScreenWidth, kBruteGroundY, BruteLeap);
    brute.vx = kBruteVx;
    brute.vy = kBruteVy;
    battle->enemyList.push_back(brute);
  }
  if (cyclePosition < kRandomArrivals) {
    const int32_t spawnRate = frameNumber / kFramesPerRateStep + kFirstRate;
    if (RandomUpTo(kArrivalRoll) < spawnRate)
      battle->enemyList.push_back(Enemy(kScreenWidth, kSoldierGroundY, Walk));
    if (RandomUpTo(kArrivalRoll) < spawnRate) battle->enemyList.push_back(arrivingFlyer());
  }
}

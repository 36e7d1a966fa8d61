// The enemy record: its images, its lists and the order in which records
// made during a frame first act.
#include "enemies/enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "enemies/enemy_states.h"
#include "tests/battle_fixture.h"

namespace {

using EnemyRecordTest = BattleTest;

TEST_F(EnemyRecordTest, AStateOutside0To11DoesNothing) {
  clearScreen(MakeColor(10, 20, 30));
  const std::vector<uint16_t> before(kit::BackBuffer(), kit::BackBuffer() + 640 * 240);
  for (int32_t state : {12, -1, 1000}) {
    Enemy odd = makeEnemy(state, 300, 100, 2, -1, 3);
    EXPECT_FALSE(odd.update());
    EXPECT_EQ(fieldsOf(odd), (Fields{state, 3, 5, 300, 100, 2, -1}));
  }
  EXPECT_EQ(std::memcmp(before.data(), kit::BackBuffer(), before.size() * 2), 0) << "drew";
  EXPECT_EQ(RandomUpTo(1000000), draws.upTo(1000000)) << "drew a random number";
}

TEST(EnemyRecordRun, AStateOutside0To11StaysForeverAndNoAttackTouchesIt) {
  const std::string scenario = R"({"spawnSchedule": false, "enemies": [
      {"state": 12, "x": 300, "y": 100, "timer": 3, "vx": 2, "vy": -1, "animCounter": 7}]})";
  const SimRun run = runSim(scenario, "1-100 Z\n101-200 X\n201-300 V\n301-400 C\n", 400);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::vector<int>> still = {{12, 3, 5, 300, 100, 2, -1, 7}};
  for (int f = 1; f <= 400; ++f) {
    EXPECT_EQ(run.frame(f)["enemies"], still) << "frame " << f;
    EXPECT_EQ(run.frame(f)["kills"], 0);
  }
}

TEST(EnemyRecordRun, AQueuedRecordActsFirstInTheNextFrameAfterScheduledArrivals) {
  // The shooter fires in frame 1699; frame 1700 brings the summoner.
  const std::string scenario = R"({"frameNumber": 1698, "enemies": [
      {"state": "Shoot", "x": 300, "y": 100, "animCounter": 69}]})";
  const SimRun run = runSim(scenario, "", 2, "", 1);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  KitRandom draws(1);
  const int vy = -6 - draws.upTo(4);  // the only draw in these two frames

  const nlohmann::json fired = run.frame(1699);
  ASSERT_EQ(fired["enemies"].size(), 1u);
  const std::vector<int> queued = {Arrow, 0, 5, 316, 116, -5, vy};
  ASSERT_EQ(fired["queue"].size(), 1u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(fired["queue"][0][i], queued[i]);

  const nlohmann::json next = run.frame(1700);
  EXPECT_TRUE(next["queue"].empty());
  ASSERT_EQ(next["enemies"].size(), 3u);
  EXPECT_EQ(next["enemies"][0][0], Shoot);
  EXPECT_EQ(next["enemies"][1][0], Summoner);
  EXPECT_EQ(next["enemies"][1][3], 638);  // arrived and took its first step
  const std::vector<int> flown = {Arrow, 1, 5, 311, 116 + vy + 1, -5, vy + 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(next["enemies"][2][i], flown[i]);
}

TEST_F(EnemyRecordTest, TheEnemyPassKeepsSurvivorsInOrderAndMergesTheQueueAtTheEnd) {
  // Arrows far from the giant with their timer at 300 end in this pass.
  battle->enemyList = {makeEnemy(Arrow, 600, 10, 0, 0, 300), makeEnemy(12, 1, 0),
                       makeEnemy(Arrow, 600, 10, 0, 0, 300), makeEnemy(12, 2, 0),
                       makeEnemy(Arrow, 600, 10, 0, 0, 300), makeEnemy(12, 3, 0)};
  updateEnemies();
  ASSERT_EQ(battle->enemyList.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(battle->enemyList[i].x, i + 1);

  battle->spawnQueue = {makeEnemy(12, 4, 0), makeEnemy(12, 5, 0)};
  mergeSpawnQueue();
  EXPECT_TRUE(battle->spawnQueue.empty());
  ASSERT_EQ(battle->enemyList.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(battle->enemyList[i].x, i + 1);
}

TEST_F(EnemyRecordTest, CopiesShareTheTenImagesWhichGoWithTheLastRecord) {
  // Every picture from one drawing; the brute's slash strip (ten 128-pixel
  // frames) is wider than any drawing, so only its nine fellows load.
  for (const EnemyStateEntry& entry : kEnemyStates) {
    if (entry.pictures->frames == 0) continue;
    const std::string path = entry.pictures->path;
    saveImage(path.substr(path.find('/') + 1),
              [] { DrawRectangle(0, 0, 200, 40, MakeColor(200, 10, 10), 1); });
  }
  // Each state holds its entry's pictures; states that share a strip share
  // its frames.
  auto loadedFrames = [&](const Enemy& enemy) {
    std::vector<int32_t> handles;
    std::set<const ImageAsset*> seen;
    for (int32_t state = 0; state < EnemyStateCount; ++state) {
      const ImageAsset& asset = enemy.pictures[state].get();
      EXPECT_EQ(asset.key.path, kEnemyStates[state].pictures->path) << kEnemyStates[state].name;
      if (!seen.insert(&asset).second) continue;
      for (int32_t handle : asset.frames) {
        if (GetImageSize(handle, nullptr, nullptr) == 0) handles.push_back(handle);
      }
    }
    return handles;
  };

  std::vector<int32_t> first;
  {
    const Enemy original(640, 208, Walk);
    const Enemy copy = original;
    Enemy assigned(0, 0, Flyer);
    assigned = original;
    for (int32_t state = 0; state < EnemyStateCount; ++state) {
      EXPECT_EQ(&copy.pictures[state].get(), &original.pictures[state].get());
      EXPECT_EQ(&assigned.pictures[state].get(), &original.pictures[state].get());
    }
    EXPECT_EQ(fieldsOf(assigned), fieldsOf(original));
    first = loadedFrames(original);
    // 6 + 6 + 1 + 4 + 6 + 6 + 1 + 1 + 1 frames.
    ASSERT_EQ(first.size(), 32u);
    battle->enemyList.push_back(copy);
  }
  // The list's copy outlives the records it was made from.
  for (int32_t handle : first) EXPECT_EQ(GetImageSize(handle, nullptr, nullptr), 0);
  battle->enemyList.clear();
  for (int32_t handle : first) EXPECT_EQ(GetImageSize(handle, nullptr, nullptr), -1);

  const Enemy next(640, 208, Walk);
  const std::vector<int32_t> again = loadedFrames(next);
  EXPECT_EQ(again.size(), 32u);
  for (int32_t handle : again) {
    EXPECT_EQ(std::count(first.begin(), first.end(), handle), 0) << "loaded again, new handles";
  }
}

}  // namespace

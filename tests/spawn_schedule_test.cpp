// The 1800-frame arrival cycle, seen in the headless runner's log: who arrives
// at which cycle position and which random numbers that costs.
#include <gtest/gtest.h>

#include <string>

#include "enemies/enemy.h"
#include "tests/kit_random.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

// frameNumber / 200 is at least 999 from here on: both rolls always win.
constexpr int kEveryRollWins = 199800;  // a multiple of 1800

// The log of `frames` frames that start after frameNumber `before`.
SimRun runFrom(int before, int frames, unsigned kills = 0, unsigned seed = 1) {
  const json scenario = {{"frameNumber", before}, {"killCount", kills}};
  return runSim(scenario.dump(), "", frames, "", seed);
}

TEST(SpawnSchedule, SummonerAtPosition1700OfEveryCycle) {
  struct Case {
    int frame;
    bool arrives;
  };
  for (const Case c : {Case{1699, false}, Case{1700, true}, Case{1701, false}, Case{3500, true}}) {
    const SimRun run = runFrom(c.frame - 1, 1);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json expected = c.arrives ? json({{Summoner, 0, 5, 638, 208, 0, 0, 1}}) : json::array();
    EXPECT_EQ(run.frame(c.frame)["enemies"], expected) << "frame " << c.frame;
  }
}

TEST(SpawnSchedule, BruteAtPosition1799OnlyAfterMoreThan500Kills) {
  struct Case {
    int frame;
    unsigned kills;
    bool arrives;
  };
  const Case cases[] = {{1799, 501, true}, {1799, 500, false},        {1798, 501, false},
                        {3599, 501, true}, {1799, 4294967295u, true}, {1799, 0, false}};
  for (const Case& c : cases) {
    const SimRun run = runFrom(c.frame - 1, 1, c.kills);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Created at (640, 192) with vx -3, vy -4, then leaps once in the same frame.
    const json expected = c.arrives ? json({{BruteLeap, 1, 5, 637, 188, -3, -4, 0}}) : json::array();
    EXPECT_EQ(run.frame(c.frame)["enemies"], expected) << "frame " << c.frame << ", " << c.kills;
  }
}

TEST(SpawnSchedule, QuietPositionsDrawNothingAndPositionZeroIsRandomAgain) {
  // From position 1340 to 1799 only the summoner arrives, and it draws nothing
  // before it has stood 72 frames; so position 0 of the next cycle makes the
  // generator's first draws: soldier roll, flyer roll, height, speed, then
  // the two newcomers' own first updates.
  for (const unsigned seed : {1u, 2u}) {
    const int start = kEveryRollWins + 1340;
    const int next = kEveryRollWins + 1800;
    const SimRun run = runFrom(start - 1, next - start + 1, 0, seed);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (int frame = start; frame < next; ++frame) {
      ASSERT_EQ(run.frame(frame)["enemies"].size(), frame < kEveryRollWins + 1700 ? 0u : 1u)
          << frame;
    }

    KitRandom draws(seed);
    draws.upTo(1000);
    draws.upTo(1000);
    const int y = draws.upTo(120) + 30;
    const int vx = -1 - draws.upTo(1);
    const int soldierState = draws.upTo(240) < 5 ? Shoot : Walk;
    const json arrivals = run.frame(next)["enemies"];
    ASSERT_EQ(arrivals.size(), 3u) << arrivals;
    EXPECT_EQ(arrivals[0][kState], Summoner);
    EXPECT_EQ(arrivals[1],
              json({soldierState, 0, 5, 638, 208, 0, 0, soldierState == Walk ? 1 : 0}));
    EXPECT_EQ(arrivals[2], json({Flyer, 0, 5, 640 + vx, y, vx, 0, 0})) << "seed " << seed;
  }
}

TEST(SpawnSchedule, OnceTheRateIsFullASoldierAndAFlyerArriveEveryRandomFrame) {
  const int first = kEveryRollWins + 1290;
  const int last = kEveryRollWins + 1345;
  const SimRun run = runFrom(first - 1, last - first + 1);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  size_t count = 0;
  for (int frame = first; frame <= last; ++frame) {
    // Leave out the flyers' missiles: they come from the queue, after the arrivals.
    json arrivals = json::array();
    const json enemies = run.frame(frame)["enemies"];
    for (const json& record : enemies) {
      if (record[kState] != Arrow) arrivals.push_back(record);
    }
    if (frame > kEveryRollWins + 1339) {
      EXPECT_EQ(arrivals.size(), count) << frame;
      continue;
    }
    count += 2;
    ASSERT_EQ(arrivals.size(), count) << frame;
    // The soldier is appended before the flyer.
    const json& soldier = arrivals[count - 2];
    const json& flyer = arrivals[count - 1];
    EXPECT_TRUE(soldier[kState] == Walk || soldier[kState] == Shoot) << soldier;
    EXPECT_EQ(soldier[kX], 638);
    EXPECT_EQ(soldier[kY], 208);
    EXPECT_EQ(flyer[kState], Flyer);
    EXPECT_TRUE(flyer[kVx] == -1 || flyer[kVx] == -2) << flyer;
    EXPECT_EQ(flyer[kX], 640 + flyer[kVx].get<int>());
    EXPECT_GE(flyer[kY], 30);
    EXPECT_LE(flyer[kY], 150);
  }
}

}  // namespace

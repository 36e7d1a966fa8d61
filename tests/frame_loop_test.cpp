// The frame loop's counters and the order in which new records first act.
#include <gtest/gtest.h>

#include <string>

#include "enemies/enemy.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

TEST(FrameLoop, SkyPhaseIsFrameNumberModulo1530) {
  struct Case {
    int before, frames;
  };
  for (const Case c : {Case{0, 3}, Case{1528, 3}, Case{3058, 4}}) {
    const json scenario = {{"frameNumber", c.before}, {"spawnSchedule", false}};
    const SimRun run = runSim(scenario.dump(), "", c.frames);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (int frame = c.before + 1; frame <= c.before + c.frames; ++frame) {
      ASSERT_FALSE(run.frame(frame).is_null()) << frame;
      EXPECT_EQ(run.frame(frame)["sky"], frame % 1530) << frame;
    }
  }
}

TEST(FrameLoop, QueuedRecordsActNextFrameAfterScheduledArrivals) {
  // The shooter fires in frame 1699; in frame 1700 the schedule's summoner is
  // appended before the arrow is merged from the queue.
  const json scenario = {
      {"frameNumber", 1698},
      {"enemies", {{{"state", "Shoot"}, {"x", 300}, {"y", 208}, {"animCounter", 69}}}}};
  const SimRun run = runSim(scenario.dump(), "", 2);
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const json shotFrame = run.frame(1699);
  EXPECT_EQ(shotFrame["enemies"].size(), 1u);
  ASSERT_EQ(shotFrame["queue"].size(), 1u);
  const json arrow = shotFrame["queue"][0];
  EXPECT_EQ(arrow[kX], 316);
  EXPECT_EQ(arrow[kTimer], 0);

  const json next = run.frame(1700);
  EXPECT_EQ(next["queue"], json::array());
  ASSERT_EQ(next["enemies"].size(), 3u) << next["enemies"];
  EXPECT_EQ(next["enemies"][1][kState], Summoner);  // one step in
  EXPECT_EQ(next["enemies"][1][kX], 638);
  EXPECT_EQ(next["enemies"][2][kState], Arrow);  // one step on
  EXPECT_EQ(next["enemies"][2][kX], 316 + arrow[kVx].get<int>());
  EXPECT_EQ(next["enemies"][2][kTimer], 1);
}

}  // namespace

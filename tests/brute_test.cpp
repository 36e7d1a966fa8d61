// The brute's leap, run, slash, hop and knockback, run through the headless
// runner on an otherwise empty field.
#include <gtest/gtest.h>

#include <string>

#include "enemies/enemy.h"
#include "tests/kit_random.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

// Builds a scenario with the spawn schedule off, so the given enemies have the field to
// themselves. Keys in top are merged last and replace equal ones.
std::string field(const json& enemies, const json& top = json::object()) {
  json scenario = {{"spawnSchedule", false}, {"enemies", enemies}};
  scenario.update(top);
  return scenario.dump();
}

// The enemies' rows for that frame, in list order. A row reads state, timer, hp, x, y, vx, vy,
// animation counter; the expected arrays below follow that order.
json enemiesAt(const SimRun& run, int frame) { return run.frame(frame)["enemies"]; }

TEST(Brute, TypicalApproachLeapsRunsLeapsSlashesAndHopsBack) {
  // The run (frames 45 to 87) draws r(500) once a frame; no draw may start a hop.
  const unsigned seed = firstSeedWhere([](KitRandom& d) {
    // 45 to 87 inclusive makes 43 draws, and a draw below 5 is a hop.
    for (int i = 0; i < 43; ++i) {
      if (d.upTo(500) < 5) return false;
    }
    return true;
  });
  const SimRun run =
      runSim(field({{{"state", "BruteLeap"}, {"x", 640}, {"y", 192}, {"vx", -3}, {"vy", -4}}}), "",
             172, "", seed);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto bruteAt = [&](int frame) { return enemiesAt(run, frame)[0]; };

  // Checking the frame before a change pins the change to its exact frame. The first leap lasts 44
  // frames at 3 pixels, 640 - 132 = 508, and landing keeps the timer at 44.
  EXPECT_EQ(bruteAt(43)[kState], BruteLeap);
  EXPECT_EQ(bruteAt(44), json({BruteRun, 44, 5, 508, 192, -3, 4, 0}));
  // While it runs, the timer stands still and the animation counter climbs. At 382 it is not yet
  // in leap range; the next step, to 379, is below 380, so the timer restarts at 0 and the speed
  // becomes -8, -5.
  EXPECT_EQ(bruteAt(86), json({BruteRun, 44, 5, 382, 192, -3, 4, 42}));
  EXPECT_EQ(bruteAt(87), json({BruteLeap, 0, 5, 379, 192, -8, -5, 43}));
  EXPECT_EQ(bruteAt(105)[kState], BruteLeap);
  // 19 frames at 8 pixels bring it from 379 to 227, within reach. The slash then stays in place
  // although vx still reads -8.
  EXPECT_EQ(bruteAt(106), json({BruteSlash, 0, 5, 227, 127, -8, -2, 43}));
  // The slash's 22nd update (timer 21) takes 10.
  EXPECT_EQ(run.frame(127)["hp"], 640);
  EXPECT_EQ(run.frame(128)["hp"], 630);
  EXPECT_EQ(bruteAt(135)[kState], BruteSlash);
  // The hop starts 30 updates after the slash began and carries the timer on from 30. 36 frames at
  // 8 pixels then end at 227 + 288 = 515.
  EXPECT_EQ(bruteAt(136), json({BruteHop, 30, 5, 227, 127, 8, -4, 43}));
  EXPECT_EQ(bruteAt(171)[kState], BruteHop);
  EXPECT_EQ(bruteAt(172), json({BruteRun, 66, 5, 515, 192, 8, 8, 43}));
  EXPECT_EQ(run.frame(172)["hp"], 630);
}

TEST(BruteRun, LeapsBelowX380UnlessAHopWins) {
  // Three brutes draw in list order; only the third wins the hop.
  const unsigned seed = firstSeedWhere(
      [](KitRandom& d) { return d.upTo(500) >= 5 && d.upTo(500) >= 5 && d.upTo(500) < 5; });
  // All three step 3 pixels left although their vx is 0. 383 becomes 380, which is not below 380,
  // so that brute keeps running with timer 9; a leap or a hop sets the timer to 0.
  const SimRun run = runSim(field({{{"state", "BruteRun"}, {"x", 382}, {"y", 192}, {"timer", 9}},
                                   {{"state", "BruteRun"}, {"x", 383}, {"y", 192}, {"timer", 9}},
                                   {{"state", "BruteRun"}, {"x", 382}, {"y", 192}, {"timer", 9}}}),
                            "", 1, "", seed);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(enemiesAt(run, 1), json({{BruteLeap, 0, 5, 379, 192, -8, -5, 1},
                                     {BruteRun, 9, 5, 380, 192, 0, 0, 1},
                                     {BruteHop, 0, 5, 379, 192, -2, -8, 1}}));
}

TEST(BruteLeap, ComingWithinReachSlashesUnlessItLandsToo) {
  const SimRun run = runSim(
      field(
          {{{"state", "BruteLeap"}, {"x", 235}, {"y", 190}, {"vx", -8}, {"vy", 5}, {"timer", 1}},
           {{"state", "BruteLeap"}, {"x", 235}, {"y", 180}, {"vx", -8}, {"vy", 5}, {"timer", 1}},
           {{"state", "BruteLeap"}, {"x", 238}, {"y", 150}, {"vx", -8}, {"vy", 5}, {"timer", 1}}}),
      "", 1);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The first comes to x 227 and y 195, past the ground at 192, so it is set down and runs. Its
  // timer is 0, whereas a landing out of reach keeps the timer. The third stops at 230, just out
  // of reach.
  EXPECT_EQ(enemiesAt(run, 1), json({{BruteRun, 0, 5, 227, 192, -8, 5, 0},
                                     {BruteSlash, 0, 5, 227, 185, -8, 5, 0},
                                     {BruteLeap, 2, 5, 230, 155, -8, 5, 0}}));
}

TEST(BruteSlash, TakesTenEvenFromADeadGiantAndHopsBackFromTimer30) {
  const SimRun run =
      runSim(field({{{"state", "BruteSlash"}, {"x", 227}, {"y", 127}, {"timer", 21}},
                    {{"state", "BruteSlash"}, {"x", 227}, {"y", 127}, {"timer", 29}}},
                   {{"giantHp", 0}}),
             "", 1);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The brute at timer 29 adds no damage, so one strike takes 0 to -10; hit points are not held at
  // 0.
  EXPECT_EQ(run.frame(1)["hp"], -10);
  EXPECT_EQ(enemiesAt(run, 1),
            json({{BruteSlash, 22, 5, 227, 127, 0, 0, 0}, {BruteHop, 30, 5, 227, 127, 8, -4, 0}}));
}

TEST(BruteHop, BodyBlowBelowX220) {
  // 225 - 8 = 217 strikes for 5 and turns vx to 8, while 228 - 8 = 220 is not yet a blow.
  const SimRun run = runSim(
      field(
          {{{"state", "BruteHop"}, {"x", 225}, {"y", 150}, {"vx", -8}, {"vy", -2}, {"timer", 1}},
           {{"state", "BruteHop"}, {"x", 228}, {"y", 150}, {"vx", -8}, {"vy", -2}, {"timer", 1}}}),
      "", 2);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Only the first comes below 220; it is thrown back to the right.
  EXPECT_EQ(run.frame(1)["hp"], 635);
  EXPECT_EQ(enemiesAt(run, 1),
            json({{BruteHop, 2, 5, 217, 148, 8, -2, 0}, {BruteHop, 2, 5, 220, 148, -8, -2, 0}}));
  // Back at 225 the first strikes no more; the second, now at 212, does.
  EXPECT_EQ(enemiesAt(run, 2),
            json({{BruteHop, 3, 5, 225, 147, 8, -1, 0}, {BruteHop, 3, 5, 212, 146, 8, -2, 0}}));
  EXPECT_EQ(run.frame(2)["hp"], 630);
}

TEST(BruteKnockback, LandsWhileHpIsNotNegativeElseFallsOffTheField) {
  const SimRun run = runSim(field({{{"state", "BruteKnockback"},
                                    {"x", 300},
                                    {"y", 190},
                                    {"vx", 4},
                                    {"vy", 4},
                                    {"timer", 1},
                                    {"hp", 0}},
                                   {{"state", "BruteKnockback"},
                                    {"x", 300},
                                    {"y", 190},
                                    {"vx", 4},
                                    {"vy", 4},
                                    {"timer", 1},
                                    {"hp", -1}},
                                   {{"state", "BruteKnockback"},
                                    {"x", 300},
                                    {"y", 236},
                                    {"vx", 4},
                                    {"vy", 4},
                                    {"timer", 1},
                                    {"hp", -1}}}),
                            "", 2);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // At y 194 the brute with 0 hit points is put back on the ground at 192, while those with -1
  // fall on. At y 240 a record is still kept.
  EXPECT_EQ(enemiesAt(run, 1), json({{BruteRun, 2, 0, 304, 192, 4, 4, 0},
                                     {BruteKnockback, 2, -1, 304, 194, 4, 4, 0},
                                     {BruteKnockback, 2, -1, 304, 240, 4, 4, 0}}));
  // y 244 is past the bottom edge: that record goes, the others stay.
  const json second = enemiesAt(run, 2);
  // Removal keeps the order, so the falling brute is still at index 1. The size is asserted first
  // because the next line indexes the list.
  ASSERT_EQ(second.size(), 2u) << second;
  EXPECT_EQ(second[1], json({BruteKnockback, 3, -1, 308, 198, 4, 4, 0}));
}

}  // namespace

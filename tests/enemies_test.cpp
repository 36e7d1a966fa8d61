// Soldiers, arrows, flyers and summoners, run through the headless runner on
// an otherwise empty field. Seeds are chosen with the kit's generator so the
// random stops and drops are known in advance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "tests/kit_random.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

std::string field(const json& enemies, const json& top = json::object()) {
  json scenario = {{"spawnSchedule", false}, {"enemies", enemies}};
  scenario.update(top);
  return scenario.dump();
}

json enemiesAt(const SimRun& run, int frame) { return run.frame(frame)["enemies"]; }
json queueAt(const SimRun& run, int frame) { return run.frame(frame)["queue"]; }

TEST(Walk, StopsToShootBelowX220OrByChance) {
  // Three soldiers draw in list order: the first two walk on, the third is stopped.
  const unsigned seed = firstSeedWhere(
      [](KitRandom& d) { return d.upTo(240) >= 5 && d.upTo(240) >= 5 && d.upTo(240) < 5; });
  const SimRun run = runSim(field({{{"state", "Walk"}, {"x", 222}, {"y", 208}},
                                   {{"state", "Walk"}, {"x", 221}, {"y", 208}},
                                   {{"state", "Walk"}, {"x", 400}, {"y", 208}}}),
                            "", 1, "", seed);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(enemiesAt(run, 1), json({{Walk, 0, 5, 220, 208, 0, 0, 1},
                                     {Shoot, 0, 5, 219, 208, 0, 0, 0},
                                     {Shoot, 0, 5, 398, 208, 0, 0, 0}}));
}

TEST(Shoot, FarShooterFiresOnceAndWalksOnNearOneStays) {
  const unsigned seed = 5;
  const SimRun run = runSim(field({{{"state", "Shoot"}, {"x", 352}, {"y", 208}},
                                   {{"state", "Shoot"}, {"x", 350}, {"y", 208}},
                                   {{"state", "Shoot"}, {"x", 300}, {"y", 208}}}),
                            "", 148, "", seed);
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  // The first shots leave in the 70th update, in list order, each arrow from
  // the shooter's lower right at (x + 100) / -70 and -6 - r(4).
  EXPECT_EQ(queueAt(run, 69), json::array());
  KitRandom draws(seed);
  json arrows = json::array();
  for (int x : {352, 350, 300}) {
    arrows.push_back({Arrow, 0, 5, x + 16, 224, (x + 100) / -70, -6 - draws.upTo(4), 0});
  }
  EXPECT_EQ(queueAt(run, 70), arrows);
  EXPECT_EQ(arrows[2][kVx], -5);

  // At the end of the cycle the one right of 350 walks on from where it stood.
  const json cycleEnd = enemiesAt(run, 78);
  EXPECT_EQ(cycleEnd[0], json({Walk, 0, 5, 352, 208, 0, 0, 78}));
  EXPECT_EQ(cycleEnd[1], json({Shoot, 0, 5, 350, 208, 0, 0, 0}));
  EXPECT_EQ(cycleEnd[2], json({Shoot, 0, 5, 300, 208, 0, 0, 0}));
  EXPECT_EQ(enemiesAt(run, 79)[0][kX], 350);

  // The two that stayed fire again 78 frames later.
  const json secondShots = queueAt(run, 148);
  ASSERT_EQ(secondShots.size(), 2u) << secondShots;
  EXPECT_EQ(secondShots[0][kX], 366);
  EXPECT_EQ(secondShots[1][kX], 316);
}

TEST(Arrow, StrikesInsideTheGiantsBoxOnly) {
  struct Case {
    int x, y;
    bool strikes;
  };
  const std::vector<Case> cases = {
      {170, 30, true},   {199, 199, true},  {170, 199, true}, {199, 30, true},
      {169, 100, false}, {200, 100, false}, {185, 29, false}, {185, 200, false},
  };
  // Timer 1 keeps vy as it is, and vx = vy = 0 keeps the arrow in place.
  json arrows = json::array();
  for (const Case& c : cases) {
    arrows.push_back({{"state", "Arrow"}, {"x", c.x}, {"y", c.y}, {"timer", 1}});
  }
  const SimRun run = runSim(field(arrows), "", 1);
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  json survivors = json::array();
  int strikes = 0;
  for (const Case& c : cases) {
    if (c.strikes) {
      strikes += 1;
    } else {
      survivors.push_back({Arrow, 2, 5, c.x, c.y, 0, 0, 0});
    }
  }
  EXPECT_EQ(enemiesAt(run, 1), survivors);
  EXPECT_EQ(run.frame(1)["hp"], 640 - strikes);
}

// Runs the runner in a data folder that holds only the arrow's hit sound (a
// test tone), so that its starts show in the log.
SimRun runWithArrowSound(const std::string& scenario, int frames) {
  const std::string dir = makeTempDir();
  std::filesystem::create_directory(dir + "/src");
  std::filesystem::copy_file(std::string(TORVAK_TEST_DIR) + "/fixtures/sine_44100_stereo.mp3",
                             dir + "/src/sen_ka_ya01.mp3");
  SimRun run = runSim(scenario, "", frames, "", 1, dir);
  std::filesystem::remove_all(dir);
  return run;
}

TEST(Arrow, StrikesADeadGiantWithoutASound) {
  struct Case {
    int hpBefore;
    bool sound;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{-7, false}}) {
    const SimRun run =
        runWithArrowSound(field({{{"state", "Arrow"}, {"x", 185}, {"y", 100}, {"timer", 1}}},
                                {{"giantHp", c.hpBefore}}),
                          1);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.frame(1)["hp"], c.hpBefore - 1);
    EXPECT_EQ(enemiesAt(run, 1), json::array());
    const json sounds = run.frame(1)["sounds"];
    const bool played =
        std::find(sounds.begin(), sounds.end(), "src/sen_ka_ya01.mp3") != sounds.end();
    EXPECT_EQ(played, c.sound) << "giantHp " << c.hpBefore << ": " << sounds;
  }
}

TEST(Flyer, TurnsAtItsBoundsAndDropsOnlyHeadingLeft) {
  // Created at 640 heading left by 2: below 250 first at frame 196 (x 248),
  // above 590 first at frame 368 (x 592).
  const int frames = 400;
  auto headingRight = [](int frame) { return frame >= 196 && frame <= 367; };
  // Each frame the flyer draws r(500); a drop (r < 3 heading left) draws r(1) as well.
  auto dropFrames = [&](KitRandom& d) {
    std::vector<int> drops;
    bool missedWhileRight = false;
    for (int frame = 1; frame <= frames; ++frame) {
      if (d.upTo(500) >= 3) continue;
      if (headingRight(frame)) {
        missedWhileRight = true;
        continue;
      }
      drops.push_back(frame);
      d.upTo(1);
    }
    return std::make_pair(drops, missedWhileRight);
  };
  // A seed that wins the draw while heading right too, so the rule is tested.
  const unsigned seed = firstSeedWhere([&](KitRandom& d) {
    const auto [drops, missedWhileRight] = dropFrames(d);
    return missedWhileRight && !drops.empty();
  });
  KitRandom draws(seed);
  const std::vector<int> expectedDrops = dropFrames(draws).first;

  const SimRun run = runSim(field({{{"state", "Flyer"}, {"x", 640}, {"y", 100}, {"vx", -2}}}), "",
                            frames, "", seed);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto flyerAt = [&](int frame) { return enemiesAt(run, frame)[0]; };
  EXPECT_EQ(flyerAt(195)[kX], 250);
  EXPECT_EQ(flyerAt(195)[kVx], -2);
  EXPECT_EQ(flyerAt(196)[kX], 248);
  EXPECT_EQ(flyerAt(196)[kVx], 2);
  EXPECT_EQ(flyerAt(367)[kX], 590);
  EXPECT_EQ(flyerAt(367)[kVx], 2);
  EXPECT_EQ(flyerAt(368)[kX], 592);
  EXPECT_EQ(flyerAt(368)[kVx], -2);
  EXPECT_EQ(flyerAt(frames)[kY], 100);

  std::vector<int> drops;
  for (int frame = 1; frame <= frames; ++frame) {
    if (!queueAt(run, frame).empty()) drops.push_back(frame);
  }
  EXPECT_EQ(drops, expectedDrops);
}

TEST(Flyer, MissileSpeedFollowsTheFlyersX) {
  struct Case {
    int x, vx;
  };
  for (const Case c : {Case{400, -8}, Case{250, -5}, Case{590, -11}}) {
    const unsigned seed = firstSeedWhere([](KitRandom& d) { return d.upTo(500) < 3; });
    KitRandom draws(seed);
    draws.upTo(500);
    const int vy = draws.upTo(1) - 1;
    const SimRun run = runSim(field({{{"state", "Flyer"}, {"x", c.x + 2}, {"y", 60}, {"vx", -2}}}),
                              "", 1, "", seed);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(queueAt(run, 1), json({{Arrow, 0, 5, c.x + 16, 76, c.vx, vy, 0}})) << "x " << c.x;
  }
}

TEST(Summoner, WalksInCallsForHelpThenWalksOn) {
  // The first call (frame 143, standing timer 73) is the first draw: a soldier.
  const unsigned seed = firstSeedWhere([](KitRandom& d) { return d.upTo(20) < 4; });
  const SimRun run =
      runSim(field({{{"state", "Summoner"}, {"x", 640}, {"y", 208}}}), "", 263, "", seed);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto summonerAt = [&](int frame) { return enemiesAt(run, frame)[0]; };

  for (int frame = 1; frame <= 70; ++frame) {
    ASSERT_EQ(summonerAt(frame), json({Summoner, 0, 5, 640 - 2 * frame, 208, 0, 0, frame}));
  }
  EXPECT_EQ(summonerAt(71), json({Summoner, 1, 5, 500, 208, 0, 0, 70}));
  for (int frame = 1; frame <= 142; ++frame) {
    ASSERT_EQ(queueAt(run, frame), json::array()) << frame;
    ASSERT_EQ(enemiesAt(run, frame).size(), 1u) << frame;
  }
  EXPECT_EQ(queueAt(run, 143)[0], json({Walk, 0, 5, 640, 208, 0, 0, 0}));

  // Every call in the 120 frames brings a soldier or a flyer at the right edge.
  int called = 0;
  for (int frame = 143; frame <= 263; ++frame) {
    for (const json& record : queueAt(run, frame)) {
      if (record[kState] != Walk && record[kState] != Flyer) continue;
      EXPECT_LE(frame, 262);
      EXPECT_EQ(record[kX], 640);
      if (record[kState] == Flyer) {
        EXPECT_GE(record[kY], 30);
        EXPECT_LE(record[kY], 150);
        EXPECT_TRUE(record[kVx] == -1 || record[kVx] == -2) << record;
      }
      called += 1;
    }
  }
  EXPECT_GT(called, 0);

  EXPECT_EQ(summonerAt(262), json({Walk, 192, 5, 500, 208, 0, 0, 70}));
  EXPECT_EQ(summonerAt(263)[kX], 498);
}

}  // namespace

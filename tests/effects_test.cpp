// The effects: the beam's blasts along the ground, the shock wave, deflected
// arrows and the soul.
#include "effects/effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/battle_fixture.h"

namespace {

using EffectsTest = BattleTest;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Steps the runner frame by frame and rebuilds the expected effects, states and kill total from
// two tables, so that a blast that comes early, late or on the wrong spot fails on its exact
// frame.
TEST(EffectsRun, TheBeamSetsOffTenBlastsAlongTheGround) {
  // Soldiers standing and shooting, each where only one blast reaches first.
  const std::vector<int> soldierX = {98, 99, 163, 210, 256, 298, 331};
  // A blast strikes 64 columns, ends included: the one of update 60 covers x 99 to 162, the one of
  // 63 covers 146 to 209. So x 98 is one column short of them all, 99 is the first column hit, and
  // 163 is just past the first blast and waits for the second. In the same way 210, 256, 298 and
  // 331 each lie one column past the blast before theirs.
  const std::vector<int> struckOn = {0, 60, 63, 66, 69, 72, 75};  // 0: never
  std::string scenario = R"({"spawnSchedule": false, "enemies": [)";
  for (size_t i = 0; i < soldierX.size(); ++i) {
    if (i) scenario += ",";
    scenario += R"({"state": "Shoot", "y": 208, "x": )" + std::to_string(soldierX[i]) + "}";
  }
  scenario += "]}";
  // All ten are in the log from frame 1 on, since each waits out its own delay. Together with
  // their lifetime this gives the run's length: the last one is gone on update 87 + 24 = 111, and
  // frame 112 shows the list staying empty.
  const std::vector<int> delays = {60, 63, 66, 69, 72, 75, 78, 81, 84, 87};

  const SimRun run = runSim(scenario, "1 C", 112);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  for (int f = 1; f <= 112; ++f) {
    const nlohmann::json line = run.frame(f);
    // The flash lives 24 updates, a blast until its update delay + 24.
    std::vector<std::vector<int>> effects;
    if (f < 24) effects.push_back({Beam, f, 0, 0, 0, 0, 0});
    for (int delay : delays) {
      if (f < delay + 24) effects.push_back({Blast, f, delay, 0, 0, 0, 0});
    }
    EXPECT_EQ(line["effects"], effects) << "frame " << f;

    int kills = 0;
    for (size_t i = 0; i < soldierX.size(); ++i) {
      const nlohmann::json& soldier = line["enemies"][i];
      // The zero must be tested first, or the soldier at 98 would count as flung from frame 1.
      const bool flung = struckOn[i] && f >= struckOn[i];
      kills += flung;
      EXPECT_EQ(soldier[0], flung ? Flung : Shoot)
          << "soldier at " << soldierX[i] << ", frame " << f;
      // Only the ranges of the two random speeds are checked here: r(8) - 4 sideways and -6 - r(5)
      // upwards. The next test checks the exact draws.
      if (flung && f == struckOn[i]) {  // thrown up, not yet moved
        EXPECT_EQ(soldier[1], 0);
        EXPECT_EQ(soldier[3], soldierX[i]);
        EXPECT_GE(soldier[5], -4);
        EXPECT_LE(soldier[5], 4);
        EXPECT_GE(soldier[6], -11);
        EXPECT_LE(soldier[6], -6);
      }
    }
    EXPECT_EQ(line["kills"], kills) << "frame " << f;
  }
}

// Updates a single blast by hand with no enemy ever updating itself, so any change in a record is
// the blast's doing.
TEST_F(EffectsTest, EachBlastStrikesTheMiddleOfItsPictureOnceOnItsOwnUpdate) {
  struct Row {
    int32_t delay, bx;  // the blast's picture spans bx to bx + 255
  };
  const Row rows[] = {{60, 3},   {63, 50},  {66, 96},  {69, 138}, {72, 171},
                      {75, 192}, {78, 200}, {81, 192}, {84, 171}, {87, 138}};
  for (const Row& row : rows) {
    resetBattleState();
    const int32_t bx = row.bx;
    // Records 0 and 3 stand one column outside the struck span, 1 and 2 on its first and last
    // column. For bx 3 these are x 98, 162 + 1, 99 and 162. The flyer and the soldier already
    // flung are inside the columns but must stay as they are.
    battle->enemyList = {makeEnemy(Walk, bx + 95, 208),   makeEnemy(Walk, bx + 96, 208),
                         makeEnemy(Shoot, bx + 159, 208), makeEnemy(Walk, bx + 160, 208),
                         makeEnemy(Flyer, bx + 100, 100), makeEnemy(Flung, bx + 100, 208)};
    std::vector<Fields> expected;
    for (const Enemy& enemy : battle->enemyList) expected.push_back(fieldsOf(enemy));
    Effect blast(row.delay, Blast);
    for (int32_t update = 1; update <= row.delay + 24; ++update) {
      // update() returns true on the last update of an effect's life, here 24 after the strike.
      EXPECT_EQ(blast.update(), update == row.delay + 24) << row.delay << ", update " << update;
      if (update == row.delay) {
        // The draws must be taken in the same order as the blast takes them: victims in list
        // order, and for each the upward speed before the sideways one. Separate statements fix
        // that order; swapping them would shift every later value.
        for (size_t i : {1, 2}) {
          const int vy = -6 - draws.upTo(5);
          const int vx = draws.upTo(8) - 4;
          expected[i] = {Flung, 0, 5, expected[i][3], 208, vx, vy};
        }
      }
      for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(fieldsOf(battle->enemyList[i]), expected[i])
            << row.delay << ", update " << update;
      }
      EXPECT_EQ(battle->killCount, update < row.delay ? 0u : 2u);
      if (update == row.delay) {  // would be struck again if the blast struck twice
        // The record still stands at bx + 96, so a second strike would fling it and raise the kill
        // count to 3.
        battle->enemyList[1].state = Walk;
        expected[1][0] = Walk;
      }
    }
  }
}

// A flyer falls when its distance from the centre is less than the radius, not equal to it. At
// (18, 0) it is on the ring of update 2 and falls on update 3, when the radius is 36. At (30, 40)
// the distance is 50, which passes 36 but not 54, so it falls on update 4.
TEST_F(EffectsTest, ShockWaveStrikesOnlyStrictlyInsideItsRing) {
  struct Case {
    int32_t dx, dy;  // from (234, 54)
    int struckOn;    // the wave's update, 1 to 7; 0: never
  };
  // Radii 0, 18, 36, ..., 108 on updates 1 to 7.
  const Case cases[] = {{0, 0, 2},  {18, 0, 3}, {0, 54, 5},  {-54, 0, 5}, {30, 40, 4},
                        {0, 89, 6}, {0, 90, 7}, {107, 0, 7}, {108, 0, 0}};
  for (const Case& c : cases) battle->enemyList.push_back(makeEnemy(Flyer, 234 + c.dx, 54 + c.dy));
  Effect wave(0, ShockWave);
  for (int update = 1; update <= 7; ++update) {
    // The wave still strikes on the update that ends it: the flyers at distances 90 and 107 fall
    // on the seventh.
    EXPECT_EQ(wave.update(), update == 7);
    uint32_t struck = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const bool fallen = cases[i].struckOn && update >= cases[i].struckOn;
      // A fallen flyer stays inside every later ring but is no longer a target, so it counts once.
      struck += fallen;
      EXPECT_EQ(battle->enemyList[i].state, fallen ? FlyerFall : Flyer)
          << cases[i].dx << ", " << cases[i].dy << ", update " << update;
    }
    EXPECT_EQ(battle->killCount, struck);
  }
}

TEST_F(EffectsTest, ShockWaveMissesTheFarCornersOfThePlane) {
  // Their squared distances pass 2^63.
  const int32_t corners[][2] = {{INT32_MIN, INT32_MIN},
                                {INT32_MIN, INT32_MAX},
                                {INT32_MAX, INT32_MIN},
                                {INT32_MAX, INT32_MAX}};
  for (const auto& corner : corners)
    battle->enemyList.push_back(makeEnemy(Flyer, corner[0], corner[1]));
  // For the left corners even the difference in x, -2147483648 - 234, does not fit in 32 bits. A
  // distance that wrapped round to a negative or small value would look as if it lay inside the
  // ring.
  Effect wave(0, ShockWave);
  for (int update = 1; update <= 7; ++update) wave.update();
  for (const Enemy& enemy : battle->enemyList)
    EXPECT_EQ(enemy.state, Flyer) << enemy.x << ", " << enemy.y;
  EXPECT_EQ(battle->killCount, 0u);
}

// Puts every record at (250, 60), which is (16, 6) from the centre and about 17 away, so that the
// state alone decides what the wave does to it.
TEST_F(EffectsTest, ShockWaveReactionsByState) {
  const int32_t untouched[] = {Walk, Flung, Shoot, FlyerFall, Summoner, BruteSlash, BruteKnockback};
  for (int32_t state : untouched) battle->enemyList.push_back(makeEnemy(state, 250, 60, 1, 1, 5));
  battle->enemyList.push_back(makeEnemy(Arrow, 250, 60, -3, 2, 5));
  battle->enemyList.push_back(makeEnemy(Flyer, 250, 60, -1, 0, 5));
  battle->enemyList.push_back(makeEnemy(BruteRun, 250, 60, -3, 0, 5));
  battle->enemyList.push_back(makeEnemy(BruteHop, 250, 60, -2, -8, 5));
  battle->enemyList.push_back(makeEnemy(BruteLeap, 250, 60, -8, -5, 5));
  // Seven untouched records come first, so 9 is the running brute and 11 the leaping one. A strike
  // takes one hit point and kills only below 0: 0 becomes -1 and counts, 1 becomes 0 and does not.
  battle->enemyList[9].hp = 0;
  battle->enemyList[11].hp = 1;
  Effect wave(0, ShockWave);
  // The radius comes from the counter before it is raised, so this update has 3 * 18 = 54 and
  // reaches the records at once.
  wave.counter = 3;
  EXPECT_FALSE(wave.update());
  EXPECT_EQ(wave.counter, 4);

  for (size_t i = 0; i < std::size(untouched); ++i) {
    EXPECT_EQ(fieldsOf(battle->enemyList[i]), (Fields{untouched[i], 5, 5, 250, 60, 1, 1}));
  }
  // One pair of draws for each struck record in list order, sideways before upwards. The arrow and
  // the untouched states draw nothing; a draw for one of them would shift all these values.
  const int flyerOn = draws.upTo(2), flyerUp = draws.upTo(4);
  const int runOn = draws.upTo(6), runUp = draws.upTo(4);
  const int hopOn = draws.upTo(6), hopUp = draws.upTo(4);
  const int leapOn = draws.upTo(6), leapUp = draws.upTo(4);
  // A struck flyer keeps its own sideways speed and adds 1 to 3 to it. The brutes lose theirs: -3,
  // -2 and -8 all give way to 3 plus the draw.
  const std::vector<Fields> struck = {
      {Arrow, 99999, 5, 250, 60, -3, 2},  // its own next update removes it
      {FlyerFall, 0, 5, 250, 60, -1 + 1 + flyerOn, -2 - flyerUp},
      {BruteKnockback, 0, -1, 250, 60, 3 + runOn, -runUp},
      {BruteKnockback, 0, 4, 250, 60, 3 + hopOn, -hopUp},
      {BruteKnockback, 0, 0, 250, 60, 3 + leapOn, -leapUp}};
  for (size_t i = 0; i < struck.size(); ++i) {
    EXPECT_EQ(fieldsOf(battle->enemyList[std::size(untouched) + i]), struck[i]);
  }
  EXPECT_EQ(battle->killCount, 2u);  // the flyer and the brute taken below 0
}

TEST_F(EffectsTest, ShockWaveDrawsThreeBlackRingsAroundTheClap) {
  Effect wave(0, ShockWave);
  for (int radius = 0; radius <= 108; radius += 18) {
    // The wave draws over what is there, so without clearing, the ring of the update before would
    // still be black at the pixels tested below.
    clearScreen(-1);
    wave.update();
    for (int ring = 0; ring < 3; ++ring) {
      EXPECT_EQ(backBufferPixel(234 + radius + ring, 54), kBlack) << radius << "+" << ring;
      EXPECT_EQ(backBufferPixel(234 - radius - ring, 54), kBlack) << radius << "+" << ring;
    }
    EXPECT_EQ(backBufferPixel(234 + radius + 3, 54), kWhite) << radius;
    // At radius 0 the pixel at 233 belongs to the left side of the second ring, so there is no
    // white inside to test. At radius 18 the right side is black at 252 to 254 and white at 251
    // and 255.
    if (radius > 0) {
      EXPECT_EQ(backBufferPixel(234 + radius - 1, 54), kWhite) << radius;
    }
  }
}

TEST_F(EffectsTest, DeflectedArrowFallsAndLives301Updates) {
  Effect arrow(0, DeflectedArrow);
  arrow.x = 100;
  arrow.y = 50;
  arrow.vx = 4;
  // It gains 1 of downward speed on counters 0, 6, 12, ...
  const Fields after[] = {
      {DeflectedArrow, 1, 0, 104, 51, 4, 1}, {DeflectedArrow, 2, 0, 108, 52, 4, 1},
      {DeflectedArrow, 3, 0, 112, 53, 4, 1}, {DeflectedArrow, 4, 0, 116, 54, 4, 1},
      {DeflectedArrow, 5, 0, 120, 55, 4, 1}, {DeflectedArrow, 6, 0, 124, 56, 4, 1},
      {DeflectedArrow, 7, 0, 128, 58, 4, 2}};
  for (const Fields& expected : after) {
    EXPECT_FALSE(arrow.update());
    EXPECT_EQ(fieldsOf(arrow), expected);
  }
  // Age alone ends the arrow. By update 300 it has fallen to y 7700, far below the 240 rows of the
  // picture, and it still goes on for one more.
  for (int update = 8; update <= 301; ++update) EXPECT_EQ(arrow.update(), update == 301);
}

// The box runs from 16 left to 15 right and from 8 above to 7 below the arrow. The first four
// cases are its corners, the last four lie one pixel beyond each side.
TEST_F(EffectsTest, DeflectedArrowStrikesWithinItsBox) {
  // Speed 0 and vy -1: the arrow stays at (300, 100) on its first update.
  const struct {
    int32_t dx, dy;
    bool struck;
  } cases[] = {{-16, -8, true}, {15, 7, true},  {-16, 7, true}, {15, -8, true},
               {-17, 0, false}, {16, 0, false}, {0, -9, false}, {0, 8, false}};
  for (const auto& c : cases) {
    resetBattleState();
    battle->enemyList.push_back(makeEnemy(Walk, 300 + c.dx, 100 + c.dy));
    Effect arrow(0, DeflectedArrow);
    arrow.x = 300;
    arrow.y = 100;
    arrow.vy = -1;
    // Striking a walker does not use the arrow up, so the result is false for hits and misses
    // alike.
    EXPECT_FALSE(arrow.update());
    EXPECT_EQ(battle->enemyList[0].state, c.struck ? Flung : Walk) << c.dx << ", " << c.dy;
    EXPECT_EQ(battle->killCount, c.struck ? 1u : 0u);
  }
}

TEST_F(EffectsTest, DeflectedArrowStrikesTheFirstTargetInListOrderEachUpdate) {
  // Everything on one spot; the arrow stays there for six updates.
  const int32_t passedOver[] = {Flung,     Arrow,      FlyerFall,      BruteRun,
                                BruteLeap, BruteSlash, BruteKnockback, 12};
  // These come before the targets in the list, so the arrow has to look past all eight to reach
  // the first walker. BruteHop is not among them, because it sends the arrow back.
  for (int32_t state : passedOver) battle->enemyList.push_back(makeEnemy(state, 300, 100, 1, 1, 5));
  const int32_t targets[] = {Walk, Shoot, Summoner, Flyer};
  for (int32_t state : targets) battle->enemyList.push_back(makeEnemy(state, 300, 100, 1, 1, 5));
  Effect arrow(0, DeflectedArrow);
  arrow.x = 300;
  arrow.y = 100;
  // The first update adds 1 and makes the speed 0, and the next gain comes on the seventh, which
  // is why the loop ends at six.
  arrow.vy = -1;
  std::vector<Fields> expected;
  for (const Enemy& enemy : battle->enemyList) expected.push_back(fieldsOf(enemy));
  for (int update = 1; update <= 6; ++update) {
    EXPECT_FALSE(arrow.update());
    ASSERT_EQ(arrow.x, 300);
    ASSERT_EQ(arrow.y, 100);
    if (update <= 4) {
      // A struck target turns into Flung or FlyerFall, which are passed over, so each update
      // reaches one record further: update 1 strikes record 8, update 4 strikes record 11, the
      // flyer.
      Fields& target = expected[std::size(passedOver) + update - 1];
      if (target[0] == Flyer) {
        const int vx = 1 + draws.upTo(4) - 2;
        target = {FlyerFall, 0, 5, 300, 100, vx, -1 - draws.upTo(3)};
      } else {
        // For walkers the upward speed is drawn first, for the flyer above the sideways one. Keep
        // vy in its own statement, or the two draws change places.
        const int vy = -2 - draws.upTo(4);
        target = {Flung, 0, 5, 300, 100, draws.upTo(8) - 4, vy};
      }
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(fieldsOf(battle->enemyList[i]), expected[i])
          << "update " << update << ", record " << i;
    }
    // Updates 5 and 6 find no target left, so the count stays at 4.
    EXPECT_EQ(battle->killCount, static_cast<uint32_t>(std::min(update, 4)));
  }
}

TEST(EffectsRun, AHoppingBruteSendsADeflectedArrowBack) {
  const std::string scenario = R"({"spawnSchedule": false,
      "enemies": [{"state": "BruteHop", "x": 300, "y": 100, "vx": 0, "vy": 0, "timer": 0}],
      "effects": [{"kind": "DeflectedArrow", "x": 290, "y": 100, "vx": 5, "vy": 0}]})";
  const SimRun run = runSim(scenario, "", 2);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The arrow moves to (295, 101) and meets the brute: a new arrow flies back
  // from there, straight into the live list; the brute is unchanged.
  const nlohmann::json first = run.frame(1);
  ASSERT_EQ(first["enemies"].size(), 2u);
  const std::vector<int> brute = {BruteHop, 1, 5, 300, 100, 0, 0};
  const std::vector<int> arrow = {Arrow, 0, 5, 295, 101, -5, 1};
  // The log's enemy rows carry an eighth value, so the first seven are compared one by one.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(first["enemies"][0][i], brute[i]);
    EXPECT_EQ(first["enemies"][1][i], arrow[i]);
  }
  EXPECT_TRUE(first["queue"].empty());
  // Unlike a strike on a walker, being sent back ends the deflected arrow on that very update.
  EXPECT_TRUE(first["effects"].empty());
  EXPECT_EQ(first["kills"], 0);
  // Its first own update comes in the next frame.
  const std::vector<int> moved = {Arrow, 1, 5, 290, 103, -5, 2};
  // With its timer at 0 the arrow gains 1 of downward speed before it moves: 101 + 2 = 103.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(run.frame(2)["enemies"][1][i], moved[i]);
}

TEST(EffectsRun, TheSoulRisesOnceFromTheFallenGiant) {
  // One hit point left and an arrow about to strike in the first frame.
  const SimRun run = runSim(
      R"({"spawnSchedule": false, "giantHp": 1, "enemies": [{"state": "Arrow", "x": 180, "y": 100}]})",
      "", 610);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.frame(1)["hp"], 0);
  EXPECT_TRUE(run.frame(1)["effects"].empty());
  // Released in the next frame and updated 601 times.
  const std::vector<int> first = {Soul, 1, 0, 200, 49, 0, 0};
  EXPECT_EQ(run.frame(2)["effects"], std::vector<std::vector<int>>{first});
  int lowest = 1000, highest = -1000;
  // k is the soul's counter before the update. The 601st update, in frame 602, removes it, so only
  // 600 frames show it.
  for (int k = 0; k < 600; ++k) {
    const nlohmann::json line = run.frame(2 + k);
    ASSERT_EQ(line["effects"].size(), 1u) << "frame " << 2 + k;
    const nlohmann::json& soul = line["effects"][0];
    EXPECT_EQ(soul[1], k + 1);
    // The cast drops the fraction, so 200 appears only at k = 0, where the cosine is exactly 1,
    // while 140 stands for everything from 140 up to 141.
    EXPECT_EQ(soul[3], static_cast<int>(30 * std::cos(0.05 * k) + 170)) << "update " << k + 1;
    // It rises one pixel on counters 0, 5, 10 and so on: y is 49 for k 0 to 4 and 48 from k 5.
    EXPECT_EQ(soul[4], 50 - (k / 5 + 1)) << "update " << k + 1;
    lowest = std::min<int>(lowest, soul[3]);
    highest = std::max<int>(highest, soul[3]);
    EXPECT_EQ(line["fade"], 655);  // no fade at exactly 0
  }
  EXPECT_EQ(lowest, 140);
  EXPECT_EQ(highest, 200);
  // These frames also show that no second soul follows the first.
  for (int f = 602; f <= 610; ++f) EXPECT_TRUE(run.frame(f)["effects"].empty()) << "frame " << f;
}

TEST_F(EffectsTest, SoulFramesCycleEveryFourUpdates) {
  const int colours[] = {MakeColor(255, 0, 0), MakeColor(0, 255, 0), MakeColor(0, 0, 255), -1};
  const Rgb shown[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  saveImage("soul.png", [&] {
    for (int i = 0; i < 4; ++i) DrawRectangle(32 * i, 0, 32 * i + 32, 32, colours[i], 1);
  });
  Effect soul(0, Soul);
  // Only y needs a start, as each update works x out afresh from the counter but moves y from
  // where it was.
  soul.y = 50;
  // The picture is counter / 4, modulo 4, with the counter taken before the update: 15 gives 3, 16
  // gives 0 again.
  const int frames[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0, 1};
  for (size_t update = 0; update < std::size(frames); ++update) {
    clearScreen(0);
    soul.update();
    if (update == 0) {
      EXPECT_EQ(soul.x, 200);
      EXPECT_EQ(soul.y, 49);
      // The picture's top left corner lies on the soul's own position, so the column to its left
      // stays black.
      EXPECT_EQ(backBufferPixel(200, 49), shown[0]);
      EXPECT_EQ(backBufferPixel(199, 49), kBlack);
    }
    EXPECT_EQ(backBufferPixel(soul.x + 16, soul.y + 16), shown[frames[update]]) << update;
  }
}

TEST_F(EffectsTest, AnUnknownKindEndsAtOnceDrawingNothing) {
  clearScreen(MakeColor(10, 20, 30));
  // A copy is needed, since BackBuffer() points to the pixels the update would draw on. They take
  // two bytes each, hence the doubled size in the comparison.
  const std::vector<uint16_t> before(kit::BackBuffer(), kit::BackBuffer() + 640 * 240);
  Effect odd(0, EffectKindCount);
  EXPECT_TRUE(odd.update());
  EXPECT_EQ(std::memcmp(before.data(), kit::BackBuffer(), before.size() * 2), 0);
}

}  // namespace

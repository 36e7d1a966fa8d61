// What the close blow and the needle thrust strike and what each struck enemy does.
#include "giant/hit_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/battle_fixture.h"

namespace {

using HitRulesTest = BattleTest;
using HitRule = void (*)();

struct ZoneCase {
  int32_t x, y;
  bool struck;
};

// A flyer standing still at each place: struck ones start to fall.
void expectZone(HitRule rule, const std::vector<ZoneCase>& cases) {
  resetBattleState();
  for (const ZoneCase& c : cases) battle->enemyList.push_back(makeEnemy(Flyer, c.x, c.y));
  rule();
  uint32_t struck = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(battle->enemyList[i].state, cases[i].struck ? FlyerFall : Flyer)
        << "flyer at " << cases[i].x << ", " << cases[i].y;
    struck += cases[i].struck;
  }
  EXPECT_EQ(battle->killCount, struck);
}

TEST_F(HitRulesTest, ZonesIncludeTheirEdgesAndNothingBeyond) {
  expectZone(applyCloseBlowHit, {{182, 44, true},
                                 {408, 142, true},
                                 {182, 142, true},
                                 {408, 44, true},
                                 {181, 90, false},
                                 {409, 90, false},
                                 {300, 43, false},
                                 {300, 143, false}});
  expectZone(applyNeedleHit, {{240, 34, true},
                              {491, 171, true},
                              {240, 171, true},
                              {491, 34, true},
                              {239, 100, false},
                              {492, 100, false},
                              {300, 33, false},
                              {300, 172, false}});
}

TEST_F(HitRulesTest, WalkersShootersSummonersAndSlashingOrReelingBrutesAreNeverStruck) {
  // (300, 100) lies in both zones; states outside 0..11 are not struck either.
  const int32_t states[] = {Walk, Shoot, Summoner, BruteSlash, BruteKnockback, 12, -1};
  for (HitRule rule : {applyCloseBlowHit, applyNeedleHit}) {
    resetBattleState();
    for (int32_t state : states) battle->enemyList.push_back(makeEnemy(state, 300, 100, 1, -2, 5));
    rule();
    for (size_t i = 0; i < battle->enemyList.size(); ++i) {
      EXPECT_EQ(fieldsOf(battle->enemyList[i]), (Fields{states[i], 5, 5, 300, 100, 1, -2}));
    }
    EXPECT_EQ(battle->killCount, 0u);
    EXPECT_TRUE(battle->effectList.empty());
  }
  EXPECT_EQ(RandomUpTo(1000000), draws.upTo(1000000)) << "nothing was drawn";
}

TEST_F(HitRulesTest, ReactionsInListOrder) {
  // Every state the two attacks strike, inside both zones.
  const std::vector<Enemy> struck = {
      makeEnemy(Flung, 300, 100, 1, -3, 40),   makeEnemy(Arrow, 260, 50, -7, 0, 1),
      makeEnemy(Arrow, 270, 60, -8, 1, 2),     makeEnemy(Flyer, 300, 80, -2, 0, 9),
      makeEnemy(Arrow, 280, 70, -10, 2, 3),    makeEnemy(FlyerFall, 320, 120, 1, 3, 7),
      makeEnemy(Arrow, 290, 80, 3, -4, 4),     makeEnemy(BruteRun, 350, 100, -3, 0, 4),
      makeEnemy(BruteHop, 360, 90, -2, -8, 4), makeEnemy(BruteLeap, 400, 130, -8, -5, 4)};
  struct Case {
    const char* name;
    HitRule rule;
    int32_t bodyPush, brutePush;  // how far a flung body and the brute are carried on
    bool bruteVxDrawn;            // else 3
    std::vector<int64_t> arrowsBack;  // the deflected arrows' vx, in list order
  };
  // The needle sends an arrow back at three fifths of its speed, truncated
  // toward zero: -7 and -8 give 4, -10 gives 6, 3 gives -1.
  const Case cases[] = {{"close blow", applyCloseBlowHit, 128, 64, false, {7, 8, 10, -3}},
                        {"needle", applyNeedleHit, 0, 0, true, {4, 4, 6, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetBattleState();
    draws = KitRandom(kSeed);
    kit::SetRandomSeed(kSeed);
    battle->enemyList = struck;
    battle->enemyList[7].hp = 0;
    battle->enemyList[9].hp = 1;
    c.rule();

    // The draws in the order the reactions make them.
    const int flungUp = draws.upTo(3), flungOn = draws.upTo(6);
    const int flyerOn = draws.upTo(4), flyerUp = draws.upTo(4);
    const int fallUp = draws.upTo(3), fallOn = draws.upTo(6);
    int bruteOn[3], bruteUp[3];
    for (int b = 0; b < 3; ++b) {
      bruteOn[b] = c.bruteVxDrawn ? draws.upTo(3) : 0;
      bruteUp[b] = draws.upTo(3);
    }
    const std::vector<Fields> expected = {
        {Flung, 0, 5, 300 + c.bodyPush, 100, 8 + flungOn, -3 - 1 - flungUp},  // thrown again
        {Arrow, 99999, 5, 260, 50, -7, 0},  // left to its own update
        {Arrow, 99999, 5, 270, 60, -8, 1},
        {FlyerFall, 0, 5, 300, 80, -2 + flyerOn, -2 - flyerUp},
        {Arrow, 99999, 5, 280, 70, -10, 2},
        {FlyerFall, 7, 5, 320, 120, 6 + fallOn, -4 - fallUp},  // thrown again, timer kept
        {Arrow, 99999, 5, 290, 80, 3, -4},
        {BruteKnockback, 0, -1, 350 + c.brutePush, 100, 3 + bruteOn[0], -4 - bruteUp[0]},
        {BruteKnockback, 0, 4, 360 + c.brutePush, 90, 3 + bruteOn[1], -4 - bruteUp[1]},
        {BruteKnockback, 0, 0, 400 + c.brutePush, 130, 3 + bruteOn[2], -4 - bruteUp[2]}};
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(fieldsOf(battle->enemyList[i]), expected[i]) << i;
    EXPECT_EQ(RandomUpTo(1000000), draws.upTo(1000000)) << "no draw beyond those";

    // The flyer and the brute taken below 0 hit points count.
    EXPECT_EQ(battle->killCount, 2u);
    // Each arrow comes back from 68 pixels further on.
    const std::vector<Fields> deflected = {{DeflectedArrow, 0, 0, 328, 50, c.arrowsBack[0], 0},
                                           {DeflectedArrow, 0, 0, 338, 60, c.arrowsBack[1], 0},
                                           {DeflectedArrow, 0, 0, 348, 70, c.arrowsBack[2], 0},
                                           {DeflectedArrow, 0, 0, 358, 80, c.arrowsBack[3], 0}};
    ASSERT_EQ(battle->effectList.size(), deflected.size());
    for (size_t i = 0; i < deflected.size(); ++i)
      EXPECT_EQ(fieldsOf(battle->effectList[i]), deflected[i]) << i;
  }
}

TEST_F(HitRulesTest, ABruteWithFiveHitPointsFallsAtTheSixthStrike) {
  battle->enemyList.push_back(makeEnemy(BruteRun, 300, 100));
  const int32_t attackable[] = {BruteRun, BruteHop, BruteLeap};
  for (int strike = 1; strike <= 6; ++strike) {
    battle->enemyList[0].state = attackable[strike % 3];
    battle->enemyList[0].x = 300;
    (strike % 2 ? applyCloseBlowHit : applyNeedleHit)();
    EXPECT_EQ(battle->enemyList[0].hp, 5 - strike);
    EXPECT_EQ(battle->enemyList[0].state, BruteKnockback);
    EXPECT_EQ(battle->killCount, strike < 6 ? 0u : 1u) << "strike " << strike;
  }
  // Reeling, it is not struck again, so it counts once.
  applyCloseBlowHit();
  applyNeedleHit();
  EXPECT_EQ(battle->enemyList[0].hp, -1);
  EXPECT_EQ(battle->killCount, 1u);
}

TEST(HitRulesRun, AnArrowStruckAtTheGiantsBodyStillHurtsIt) {
  // The arrow reaches (200, 88) after 7 frames, just short of the body, and
  // the blow seen in frame 1 lands in frame 8.
  const std::string scenario = R"({"spawnSchedule": false,
      "enemies": [{"state": "Arrow", "x": 235, "y": 80, "vx": -5, "vy": 0}]})";
  const SimRun run = runSim(scenario, "1 Z", 8);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<int> approaching = {Arrow, 7, 5, 200, 88, -5, 2};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(run.frame(7)["enemies"][0][i], approaching[i]);
  EXPECT_EQ(run.frame(7)["hp"], 640);

  const nlohmann::json struck = run.frame(8);
  EXPECT_EQ(struck["hp"], 639);
  EXPECT_TRUE(struck["enemies"].empty());
  // Knocked back from 68 pixels further on, it has made its first move.
  const std::vector<std::vector<int>> effects = {{DeflectedArrow, 1, 0, 273, 89, 5, 1}};
  EXPECT_EQ(struck["effects"], effects);
  EXPECT_EQ(struck["kills"], 0);
}

}  // namespace

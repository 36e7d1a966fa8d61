// The battle as one value: a reset gives every start value, a copy is a
// snapshot that brings the whole battle back, and the lists and the asset
// registries go at exit in the order they need.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "replay/battle_checksum.h"
#include "state/battle_fields.h"
#include "tests/battle_fixture.h"
#include "tools/sim/state_log.h"

namespace {

class BattleValue : public BattleTest {
 protected:
  // Changes every member of the battle away from its start.
  static void playSomeOfIt() {
    battle->giantHp = 17;
    battle->killCount = 23;
    battle->keyState[kKeyC] = 1;
    battle->enemyList.push_back(makeEnemy(Walk, 400, 208));
    battle->spawnQueue.push_back(makeEnemy(Flyer, 640, 40, -1));
    battle->effectList.push_back(Effect(5, Blast));
    battle->fadeCounter = 100;
    battle->hpBarColor = 0;
    battle->skyPhase = 77;
    battle->frameNumber = 1607;
    battle->giant.clapTimer = 12;
    battle->backgroundImage = acquireImage("src/other.png");
  }

  // Every member as text: the log's and the checksum's fields from the one
  // list, and those the list keeps only, each in its own way.
  static std::string everything(const Battle& b) {
    std::string text = frameLogLine(b, {}) + std::to_string(battleChecksum(b));
    for (uint8_t key : b.keyState) text += std::to_string(key);
    text += " " + std::to_string(b.hpBarColor) + " " + b.backgroundImage.get().key.path;
    return text;
  }
};

TEST_F(BattleValue, ResetGivesEveryStartValue) {
  const std::string atStart = everything(*battle);
  EXPECT_EQ(battle->giantHp, 640);
  EXPECT_EQ(battle->fadeCounter, 655);
  EXPECT_EQ(battle->hpBarColor, -1);
  playSomeOfIt();
  EXPECT_NE(everything(*battle), atStart);
  resetBattleState();
  EXPECT_EQ(everything(*battle), atStart);
}

TEST_F(BattleValue, ACopyBringsTheWholeBattleBack) {
  playSomeOfIt();
  const Battle snapshot = *battle;
  const std::string then = everything(snapshot);
  resetBattleState();
  battle->enemyList.push_back(makeEnemy(BruteRun, 500, 192));
  *battle = snapshot;
  EXPECT_EQ(everything(*battle), then);
}

TEST_F(BattleValue, EffectsGoFirstThenTheQueueThenTheEnemies) {
  // Members are destroyed in the reverse of their order in the record.
  const auto at = [](const auto& member) { return static_cast<const void*>(&member); };
  EXPECT_LT(at(battle->enemyList), at(battle->spawnQueue));
  EXPECT_LT(at(battle->spawnQueue), at(battle->effectList));
}

TEST_F(BattleValue, TheTestsReadAnEnemysNumbersWhereTheLogWritesThem) {
  Enemy enemy = makeEnemy(BruteHop, 401, 193, -7, -9, 33);
  enemy.hp = 3;
  enemy.animCounter = 41;
  battle->spawnQueue.push_back(enemy);
  const nlohmann::json record = nlohmann::json::parse(frameLogLine(*battle, {}))["queue"][0];
  const struct {
    LoggedEnemyField field;
    int64_t value;
  } places[] = {{kState, BruteHop}, {kTimer, 33}, {kHp, 3},  {kX, 401},
                {kY, 193},          {kVx, -7},    {kVy, -9}, {kAnim, 41}};
  EXPECT_EQ(record.size(), std::size(places)) << record;
  for (const auto& place : places) EXPECT_EQ(record[place.field], place.value) << place.field;
}

TEST(BattleLayout, RecordsHeldAtExitGoBeforeTheAssetRegistries) {
  // Pictures and sounds still held by the battle's records when the program
  // ends are let go while the registries that count them still exist.
  EXPECT_EXIT(
      {
        {
          HeadlessKit kit;
          resetBattleState();
          for (int i = 0; i < 50; ++i) battle->enemyList.push_back(Enemy(600, 208, BruteRun));
          battle->effectList.push_back(Effect(0, Soul));
        }  // the kit ends, as the game's does before it returns
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

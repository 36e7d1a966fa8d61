/*
 * Blows on soldiers, flyers and brutes switch the record's state and restart its timer, leaving
 * speeds to the caller.
 */
#include "enemies/blows.h"

#include "platform/kit.h"
#include "state/battle_state.h"

void flingEnemy(Enemy& enemy) {
  enemy.state = Flung;
  enemy.timer = 0;
  battle->killCount += 1;
}

void bringDownFlyer(Enemy& flyer) {
  flyer.state = FlyerFall;
  flyer.timer = 0;
  battle->killCount += 1;
}

void woundBrute(Enemy& brute) {
  brute.hp -= 1;
  brute.timer = 0;
  brute.state = BruteKnockback;
  // Zero is not yet a kill: from hp 1, the second wound counts.
  if (brute.hp < 0) battle->killCount += 1;
}

void sendArrowAway(Enemy& arrow) { arrow.timer = kTimerGone; }

void woundGiant(int32_t hitPoints) { battle->giantHp -= hitPoints; }

int32_t drawSpeed(SpeedDraw draw) {
  // A negative spread draws downwards: {-2, -4} gives -2 - RandomUpTo(4).
  return draw.spread < 0 ? draw.from - RandomUpTo(-draw.spread)
                         : draw.from + RandomUpTo(draw.spread);
}

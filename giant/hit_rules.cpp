#include "giant/hit_rules.h"

#include "effects/effect.h"
#include "enemies/blows.h"
#include "enemies/enemy.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

struct Zone {
  int32_t left, right, top, bottom;
};

constexpr Zone kPZone{182, 408, 44, 142};
constexpr Zone kNeedleZone{240, 491, 34, 171};

bool struckByCloseBlow(const Enemy& enemy, const Zone& zone) {
  switch (enemy.state) {
    case Flung:
    case Arrow:
    case Flyer:
    case FlyerFall:
    case BruteRun:
    case BruteHop:
    case BruteLeap:
      return enemy.x >= zone.left && enemy.x <= zone.right && enemy.y >= zone.top &&
             enemy.y <= zone.bottom;
    default:
      return false;
  }
}

// Reactions shared by both blows.
void strikeFlyer(Enemy& enemy) {
  bringDownFlyer(enemy);
  enemy.vx += RandomUpTo(4);
  enemy.vy = -2 - RandomUpTo(4);
}

void strikeFallingFlyer(Enemy& enemy) {
  enemy.vy = -4 - RandomUpTo(3);
  enemy.vx = 6 + RandomUpTo(6);
}

void throwBodyAgain(Enemy& enemy) {
  enemy.timer = 0;
  enemy.vy += -1 - RandomUpTo(3);
  enemy.vx = 8 + RandomUpTo(6);
}

}  // namespace

void deflectArrow(const Enemy& arrow, int32_t x, int32_t vx) {
  Effect deflected(0, DeflectedArrow);
  deflected.x = x;
  deflected.y = arrow.y;
  deflected.vx = vx;
  deflected.vy = 0;
  appendEffect(deflected);
}

void applyPHit() {
  for (Enemy& enemy : battle->enemyList) {
    if (!struckByCloseBlow(enemy, kPZone)) continue;
    switch (enemy.state) {
      case Flung:
        enemy.x += 128;
        throwBodyAgain(enemy);
        break;
      case Arrow:
        sendArrowAway(enemy);
        deflectArrow(enemy, enemy.x + 68, -enemy.vx);
        break;
      case Flyer:
        strikeFlyer(enemy);
        break;
      case FlyerFall:
        strikeFallingFlyer(enemy);
        break;
      default:  // the brute, running, hopping or leaping
        enemy.x += 64;
        woundBrute(enemy);
        enemy.vx = 3;
        enemy.vy = -4 - RandomUpTo(3);
        break;
    }
  }
}

void applyNeedleHit() {
  for (Enemy& enemy : battle->enemyList) {
    if (!struckByCloseBlow(enemy, kNeedleZone)) continue;
    switch (enemy.state) {
      case Flung:
        throwBodyAgain(enemy);
        break;
      case Arrow:
        sendArrowAway(enemy);
        deflectArrow(enemy, enemy.x + 68, (-3 * enemy.vx) / 5);
        break;
      case Flyer:
        strikeFlyer(enemy);
        break;
      case FlyerFall:
        strikeFallingFlyer(enemy);
        break;
      default:  // the brute, running, hopping or leaping
        woundBrute(enemy);
        enemy.vx = 3 + RandomUpTo(3);
        enemy.vy = -4 - RandomUpTo(3);
        break;
    }
  }
}

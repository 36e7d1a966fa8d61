#include "giant/hit_rules.h"

#include "effects/effect.h"
#include "enemies/blows.h"
#include "enemies/enemy_states.h"
#include "enemies/zone.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

constexpr Zone kCloseBlowZone{182, 408, 44, 142};
constexpr Zone kNeedleZone{240, 491, 34, 171};
// The close blow carries what it strikes on to the right: a flung body by
// 128 pixels, the brute by 64. The needle leaves both where they are.
constexpr int32_t kCloseBlowBodyPush = 128;
constexpr int32_t kCloseBlowBrutePush = 64;
// A deflected arrow starts this far to the right of the arrow it was.
constexpr int32_t kDeflectionDx = 68;

// The speeds a blow gives, in the order they are drawn.
constexpr SpeedDraw kFlyerPushVx{0, 4};  // added to the flyer's own
constexpr SpeedDraw kFlyerRiseVy{-2, -4};
constexpr SpeedDraw kFallingFlyerVy{-4, -3};
constexpr SpeedDraw kFallingFlyerVx{6, 6};
constexpr SpeedDraw kBodyRiseVy{-1, -3};  // added to the body's own
constexpr SpeedDraw kBodyVx{8, 6};
constexpr int32_t kCloseBlowBruteVx = 3;
constexpr SpeedDraw kNeedleBruteVx{3, 3};
constexpr SpeedDraw kBruteRiseVy{-4, -3};

// Reactions shared by both blows.
void strikeFlyer(Enemy& enemy) {
  bringDownFlyer(enemy);
  enemy.vx += drawSpeed(kFlyerPushVx);
  enemy.vy = drawSpeed(kFlyerRiseVy);
}

void strikeFallingFlyer(Enemy& enemy) {
  enemy.vy = drawSpeed(kFallingFlyerVy);
  enemy.vx = drawSpeed(kFallingFlyerVx);
}

void throwBodyAgain(Enemy& enemy) {
  enemy.timer = 0;
  enemy.vy += drawSpeed(kBodyRiseVy);
  enemy.vx = drawSpeed(kBodyVx);
}

// The needle sends an arrow back at three fifths of its speed, the division
// truncated toward zero.
int32_t needleReturnSpeed(int32_t arrowVx) { return (-3 * arrowVx) / 5; }

}  // namespace

void deflectArrow(const Enemy& arrow, int32_t x, int32_t vx) {
  Effect deflected(0, DeflectedArrow);
  deflected.x = x;
  deflected.y = arrow.y;
  deflected.vx = vx;
  deflected.vy = 0;
  appendEffect(deflected);
}

void applyCloseBlowHit() {
  for (Enemy& enemy : battle->enemyList) {
    if (!kCloseBlowZone.holds(enemy.x, enemy.y)) continue;
    switch (enemyState(enemy.state).closeBlows) {
      case OnCloseBlow::Untouched:
        break;
      case OnCloseBlow::ThrowAgain:
        enemy.x += kCloseBlowBodyPush;
        throwBodyAgain(enemy);
        break;
      case OnCloseBlow::Deflect:
        sendArrowAway(enemy);
        deflectArrow(enemy, enemy.x + kDeflectionDx, -enemy.vx);
        break;
      case OnCloseBlow::BringDown:
        strikeFlyer(enemy);
        break;
      case OnCloseBlow::KnockOn:
        strikeFallingFlyer(enemy);
        break;
      case OnCloseBlow::Wound:
        enemy.x += kCloseBlowBrutePush;
        woundBrute(enemy);
        enemy.vx = kCloseBlowBruteVx;
        enemy.vy = drawSpeed(kBruteRiseVy);
        break;
    }
  }
}

void applyNeedleHit() {
  for (Enemy& enemy : battle->enemyList) {
    if (!kNeedleZone.holds(enemy.x, enemy.y)) continue;
    switch (enemyState(enemy.state).closeBlows) {
      case OnCloseBlow::Untouched:
        break;
      case OnCloseBlow::ThrowAgain:
        throwBodyAgain(enemy);
        break;
      case OnCloseBlow::Deflect:
        sendArrowAway(enemy);
        deflectArrow(enemy, enemy.x + kDeflectionDx, needleReturnSpeed(enemy.vx));
        break;
      case OnCloseBlow::BringDown:
        strikeFlyer(enemy);
        break;
      case OnCloseBlow::KnockOn:
        strikeFallingFlyer(enemy);
        break;
      case OnCloseBlow::Wound:
        woundBrute(enemy);
        enemy.vx = drawSpeed(kNeedleBruteVx);
        enemy.vy = drawSpeed(kBruteRiseVy);
        break;
    }
  }
}

#include "giant/hit_rules.h"

#include "effects/effect.h"
#include "enemies/blows.h"
#include "enemies/enemy_states.h"
#include "enemies/zone.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

// The speeds a blow gives, in the order they are drawn.
constexpr SpeedDraw kFlyerPushVx{0, 4};  // added to the flyer's own
constexpr SpeedDraw kFlyerRiseVy{-2, -4};
constexpr SpeedDraw kFallingFlyerVy{-4, -3};
constexpr SpeedDraw kFallingFlyerVx{6, 6};
constexpr SpeedDraw kBodyRiseVy{-1, -3};  // added to the body's own
constexpr SpeedDraw kBodyVx{8, 6};
constexpr SpeedDraw kBruteRiseVy{-4, -3};
// A deflected arrow starts this far to the right of the arrow it was.
constexpr int32_t kDeflectionDx = 68;

// What sets the close blow and the needle thrust apart; the rest of what
// they do to an enemy in their zone is the same.
struct CloseAttack {
  Zone zone;
  // How far a flung body and the brute are carried on to the right.
  int32_t bodyPush;
  int32_t brutePush;
  // The deflected arrow's vx, from the struck arrow's.
  int32_t (*deflectedVx)(int32_t arrowVx);
  // The struck brute's vx.
  int32_t (*bruteVx)();
};

// The close blow carries a flung body on by 128 pixels and the brute by 64,
// sends an arrow back at its own speed and the brute off at 3 pixels a frame.
constexpr CloseAttack kCloseBlow{
    .zone = {182, 408, 44, 142},
    .bodyPush = 128,
    .brutePush = 64,
    .deflectedVx = [](int32_t arrowVx) { return -arrowVx; },
    .bruteVx = [] { return 3; },
};

// The needle leaves both where they are, sends an arrow back at three fifths
// of its speed (the division truncated toward zero) and the brute off at a
// drawn speed.
constexpr SpeedDraw kNeedleBruteVx{3, 3};
constexpr CloseAttack kNeedleThrust{
    .zone = {240, 491, 34, 171},
    .bodyPush = 0,
    .brutePush = 0,
    .deflectedVx = [](int32_t arrowVx) { return (-3 * arrowVx) / 5; },
    .bruteVx = [] { return drawSpeed(kNeedleBruteVx); },
};

void strike(const CloseAttack& attack) {
  for (Enemy& enemy : battle->enemyList) {
    if (!attack.zone.holds(enemy.x, enemy.y)) continue;
    switch (enemyState(enemy.state).closeBlows) {
      case OnCloseBlow::Untouched:
        break;
      case OnCloseBlow::ThrowAgain:
        enemy.x += attack.bodyPush;
        enemy.timer = 0;
        enemy.vy += drawSpeed(kBodyRiseVy);
        enemy.vx = drawSpeed(kBodyVx);
        break;
      case OnCloseBlow::Deflect:
        sendArrowAway(enemy);
        deflectArrow(enemy, enemy.x + kDeflectionDx, attack.deflectedVx(enemy.vx));
        break;
      case OnCloseBlow::BringDown:
        bringDownFlyer(enemy);
        enemy.vx += drawSpeed(kFlyerPushVx);
        enemy.vy = drawSpeed(kFlyerRiseVy);
        break;
      case OnCloseBlow::KnockOn:
        enemy.vy = drawSpeed(kFallingFlyerVy);
        enemy.vx = drawSpeed(kFallingFlyerVx);
        break;
      case OnCloseBlow::Wound:
        enemy.x += attack.brutePush;
        woundBrute(enemy);
        enemy.vx = attack.bruteVx();
        enemy.vy = drawSpeed(kBruteRiseVy);
        break;
    }
  }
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

void applyCloseBlowHit() { strike(kCloseBlow); }
void applyNeedleHit() { strike(kNeedleThrust); }

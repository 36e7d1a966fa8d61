#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/sound_cache.h"
#include "effects/effect.h"
#include "effects/effect_kinds.h"
#include "enemies/blows.h"
#include "enemies/enemy_states.h"
#include "enemies/zone.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

// Every effect shows each picture of its strip for this many updates.
constexpr int32_t kUpdatesPerPicture = 4;
constexpr int32_t kBeamUpdates = 24;
constexpr int32_t kBlastUpdates = 24;
static_assert(kBeamUpdates == kBeamFlashStrip.frames * kUpdatesPerPicture &&
                  kBlastUpdates == kEffectKinds[Blast].pictures->frames * kUpdatesPerPicture,
              "the beam's flash and a blast show each of their pictures once");

// The blasts stand on an arc along the ground, the first at its left end and
// each next one 3 frames of delay, a tenth of a half-turn, further on.
constexpr int32_t kBlastArcRadius = 150;
constexpr int32_t kBlastArcCentreX = 50;
constexpr int32_t kBlastDelayPerHalfTurn = 30;
constexpr double kBlastPi = 3.141592;
// The angle of the first blast: 3 * kBlastPi / 5 as doubles compute it, one
// step above the double nearest 1.8849552.
constexpr double kBlastArcStart = 1.8849552000000003;
static_assert(kBlastArcStart == 3 * kBlastPi / 5);
// The middle 64 pixels of the 256-pixel-wide blast picture throw the soldiers
// standing in it, whatever their height.
constexpr Zone kBlastBand{96, 159, INT32_MIN, INT32_MAX};

// The giant's hands meet here; the shock-wave rings grow from this point.
constexpr int32_t kClapX = 234;
constexpr int32_t kClapY = 54;
constexpr int32_t kShockWaveGrowth = 18;  // pixels of radius per update
constexpr int32_t kShockWaveRings = 3;    // one pixel apart
constexpr int32_t kShockWaveLastUpdate = 6;

// A deflected arrow strikes what lies in this box around its point.
constexpr Zone kDeflectedArrowReach{-16, 15, -8, 7};

// The speeds the blows give, in the order they are drawn; those of a flyer's
// vx are added to its own.
constexpr SpeedDraw kBlastFlingVy{-6, -5};
constexpr SpeedDraw kFlingVx{-4, 8};
constexpr SpeedDraw kWaveBruteVx{3, 6};
constexpr SpeedDraw kWaveBruteVy{0, -4};
constexpr SpeedDraw kWaveFlyerPushVx{1, 2};
constexpr SpeedDraw kWaveFlyerVy{-2, -4};
constexpr SpeedDraw kArrowFlyerPushVx{-2, 4};
constexpr SpeedDraw kArrowFlyerVy{-1, -3};
constexpr SpeedDraw kArrowFlingVy{-2, -4};

// The soul rises a pixel every 5 updates and sways 30 pixels either side of
// x = 170.
constexpr int32_t kSoulRiseEvery = 5;
constexpr int32_t kSoulSway = 30;
constexpr double kSoulSwayRate = 0.05;  // radians per update
constexpr int32_t kSoulSwayCentreX = 170;
constexpr int32_t kSoulPictures = kEffectKinds[Soul].pictures->frames;
constexpr int32_t kSoulLastUpdate = 600;

// Where a blast stands along the ground, from its delay.
int32_t blastX(int32_t delay) {
  return static_cast<int32_t>(
      kBlastArcRadius * std::cos((delay - kFirstBlastDelay) * kBlastPi / kBlastDelayPerHalfTurn -
                                 kBlastArcStart) +
      kBlastArcCentreX);
}

}  // namespace

bool updateBeam(Effect& beam) {
  // The flash lies over the giant's picture, and is the giant's.
  DrawImage(kGiantX, kGiantY,
            imageFrame(battle->giant.beamEffectImages, beam.counter / kUpdatesPerPicture),
            kTransparent);
  beam.counter += 1;
  return beam.counter >= kBeamUpdates;
}

bool updateBlast(Effect& blast) {
  blast.counter += 1;
  if (blast.counter < blast.delay) return false;
  const int32_t bx = blastX(blast.delay);
  if (blast.counter == blast.delay) {
    static const SoundRef blastSound = acquireSound(kGroundBlastSound);
    playOnce(blastSound);
    const Zone band = kBlastBand.movedBy(bx, 0);
    for (Enemy& enemy : battle->enemyList) {
      if (enemyState(enemy.state).blast == OnBlast::Fling && band.holds(enemy.x, enemy.y)) {
        flingEnemy(enemy);
        enemy.vy = drawSpeed(kBlastFlingVy);
        enemy.vx = drawSpeed(kFlingVx);
      }
    }
  }
  if (blast.counter - blast.delay >= kBlastUpdates) return true;
  DrawImage(bx, 0,
            imageFrame(blast.pictures[Blast], (blast.counter - blast.delay) / kUpdatesPerPicture),
            kTransparent);
  return false;
}

bool updateShockWave(Effect& wave) {
  const int32_t radius = kShockWaveGrowth * wave.counter;
  for (int32_t ring = 0; ring < kShockWaveRings; ++ring)
    DrawCircleShape(kClapX, kClapY, radius + ring, 0, kOutline);
  for (Enemy& enemy : battle->enemyList) {
    // A record at a far corner of the 32-bit plane is over 2^63 away,
    // squared: the sum is taken unsigned, where it fits.
    const int64_t dx = enemy.x - int64_t{kClapX};
    const int64_t dy = enemy.y - int64_t{kClapY};
    const uint64_t distanceSquared = uint64_t(dx * dx) + uint64_t(dy * dy);
    if (distanceSquared >= uint64_t(int64_t{radius} * radius)) continue;
    switch (enemyState(enemy.state).shockWave) {
      case OnShockWave::Untouched:
        break;
      case OnShockWave::SendAway:
        sendArrowAway(enemy);
        break;
      case OnShockWave::Wound:
        woundBrute(enemy);
        enemy.vx = drawSpeed(kWaveBruteVx);
        enemy.vy = drawSpeed(kWaveBruteVy);
        break;
      case OnShockWave::BringDown:
        bringDownFlyer(enemy);
        enemy.vx += drawSpeed(kWaveFlyerPushVx);
        enemy.vy = drawSpeed(kWaveFlyerVy);
        break;
    }
  }
  wave.counter += 1;
  return wave.counter > kShockWaveLastUpdate;
}

bool updateDeflectedArrow(Effect& arrow) {
  arrow.x += arrow.vx;
  if (arrow.counter % kArrowFallEvery == 0) arrow.vy += 1;
  arrow.y += arrow.vy;
  DrawSegment(arrow.x + arrow.vx, arrow.y + arrow.vy, arrow.x, arrow.y, 0, 1);

  // Only the first enemy in the arrow's way is struck.
  const Zone reach = kDeflectedArrowReach.movedBy(arrow.x, arrow.y);
  auto struck =
      std::find_if(battle->enemyList.begin(), battle->enemyList.end(), [&](const Enemy& enemy) {
        return enemyState(enemy.state).deflectedArrow != OnDeflectedArrow::Untouched &&
               reach.holds(enemy.x, enemy.y);
      });
  if (struck != battle->enemyList.end()) {
    Enemy& enemy = *struck;
    switch (enemyState(enemy.state).deflectedArrow) {
      case OnDeflectedArrow::Untouched:
        break;
      case OnDeflectedArrow::BatBack: {
        Enemy returned(arrow.x, arrow.y, Arrow);
        returned.timer = 0;
        returned.vx = -arrow.vx;
        returned.vy = arrow.vy;
        battle->enemyList.push_back(returned);
        return true;
      }
      case OnDeflectedArrow::BringDown:
        bringDownFlyer(enemy);
        enemy.vx += drawSpeed(kArrowFlyerPushVx);
        enemy.vy = drawSpeed(kArrowFlyerVy);
        break;
      case OnDeflectedArrow::Fling:
        flingEnemy(enemy);
        enemy.vy = drawSpeed(kArrowFlingVy);
        enemy.vx = drawSpeed(kFlingVx);
        break;
    }
  }
  arrow.counter += 1;
  return arrow.counter > kFlightFrames;
}

bool updateSoul(Effect& soul) {
  if (soul.counter % kSoulRiseEvery == 0) soul.y -= 1;
  soul.x =
      static_cast<int32_t>(kSoulSway * std::cos(kSoulSwayRate * soul.counter) + kSoulSwayCentreX);
  DrawImage(soul.x, soul.y,
            imageFrame(soul.pictures[Soul], (soul.counter / kUpdatesPerPicture) % kSoulPictures),
            kTransparent);
  soul.counter += 1;
  return soul.counter > kSoulLastUpdate;
}

bool Effect::update() { return effectKind(kind).update(*this); }

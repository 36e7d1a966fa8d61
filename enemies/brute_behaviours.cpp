// The brute: it leaps in, runs, hops, slashes and is knocked back.
#include "enemies/behaviours.h"
#include "enemies/blows.h"
#include "enemies/enemy_states.h"
#include "state/battle_state.h"

namespace {

constexpr int32_t kRunSpeed = 3;  // pixels a frame to the left
constexpr int32_t kFramesPerRunPicture = 4;
constexpr int32_t kRunPictures = pictureCount(BruteRun);
// Running nearer than this, the brute leaps at the giant.
constexpr int32_t kLeapFromX = 380;
constexpr int32_t kLeapVx = -8;
constexpr int32_t kLeapVy = -5;
// Each frame of a run, a hop comes with 5 chances in 501.
constexpr int32_t kHopRoll = 500;
constexpr int32_t kHopChances = 5;
constexpr int32_t kHopVx = -2;
constexpr int32_t kHopVy = -8;

// The speed downwards grows by one every this many frames.
constexpr int32_t kLeapFallEvery = 5;
constexpr int32_t kHopFallEvery = 3;
constexpr int32_t kKnockbackFallEvery = 6;

// Leaping nearer than this, the brute slashes.
constexpr int32_t kSlashFromX = 230;
// The slash shows each of its 10 pictures for 3 frames; its sound comes on
// frame 15 and its blow on frame 21, counted from 0.
constexpr int32_t kFramesPerSlashPicture = 3;
constexpr int32_t kSlashPictures = 10;
static_assert(kSlashPictures == pictureCount(BruteSlash), "the slash shows each of its pictures");
constexpr int32_t kSlashSounds = 15;
constexpr int32_t kSlashStrikes = 21;
constexpr int32_t kSlashDamage = 10;
// After the slash the brute hops back.
constexpr int32_t kHopBackVx = 8;
constexpr int32_t kHopBackVy = -4;

// A hop that carries the brute nearer than this strikes the giant with its
// body and bounces it back.
constexpr int32_t kBodyBlowX = 220;
constexpr int32_t kBodyBlowDamage = 5;
constexpr int32_t kBounceVx = 8;
constexpr int32_t kBounceVy = -2;
constexpr double kHopSpin = 0.5317;  // radians a frame, counter-clockwise

}  // namespace

bool updateBruteRun(Enemy& enemy) {
  enemy.animCounter += 1;
  enemy.x -= kRunSpeed;
  DrawImage(enemy.x, enemy.y,
            imageFrame(enemy.pictures[BruteRun],
                       (enemy.animCounter / kFramesPerRunPicture) % kRunPictures),
            kTransparent);
  if (enemy.x < kLeapFromX) {
    enemy.vx = kLeapVx;
    enemy.vy = kLeapVy;
    enemy.timer = 0;
    enemy.state = BruteLeap;
  }
  // A random hop wins over the leap.
  if (RandomUpTo(kHopRoll) < kHopChances) {
    enemy.vx = kHopVx;
    enemy.vy = kHopVy;
    enemy.timer = 0;
    enemy.state = BruteHop;
  }
  return false;
}

bool updateBruteLeap(Enemy& enemy) {
  enemy.timer += 1;
  if (enemy.timer % kLeapFallEvery == 0) enemy.vy += 1;
  enemy.x += enemy.vx;
  if (enemy.x < kSlashFromX) {
    enemy.timer = 0;
    enemy.state = BruteSlash;
  }
  // Landing wins over the slash.
  enemy.y += enemy.vy;
  if (enemy.y > kBruteGroundY) {
    enemy.y = kBruteGroundY;
    enemy.state = BruteRun;
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.pictures[BruteLeap], 0),
                   kTransparent, kNotMirrored);
  return false;
}

bool updateBruteSlash(Enemy& enemy) {
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0,
                   imageFrame(enemy.pictures[BruteSlash], enemy.timer / kFramesPerSlashPicture),
                   kTransparent, kNotMirrored);
  // The sound is first loaded when it is first played.
  if (enemy.timer == kSlashSounds && battle->giantHp > 0) {
    static const SoundRef slashSound = acquireSound(kBladeSlashSound);
    playOnce(slashSound);
  }
  if (enemy.timer == kSlashStrikes) woundGiant(kSlashDamage);
  enemy.timer += 1;
  if (enemy.timer / kFramesPerSlashPicture == kSlashPictures) {
    // The hop back counts on from the slash's timer.
    enemy.state = BruteHop;
    enemy.vx = kHopBackVx;
    enemy.vy = kHopBackVy;
  }
  return false;
}

bool updateBruteHop(Enemy& enemy) {
  enemy.timer += 1;
  if (enemy.timer % kHopFallEvery == 0) enemy.vy += 1;
  enemy.x += enemy.vx;
  if (enemy.x < kBodyBlowX) {
    woundGiant(kBodyBlowDamage);
    enemy.vx = kBounceVx;
    enemy.vy = kBounceVy;
  }
  enemy.y += enemy.vy;
  if (enemy.y > kBruteGroundY) {
    enemy.y = kBruteGroundY;
    enemy.state = BruteRun;
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, -enemy.timer * kHopSpin,
                   imageFrame(enemy.pictures[BruteHop], 0), kTransparent, kNotMirrored);
  return false;
}

bool updateBruteKnockback(Enemy& enemy) {
  if (enemy.timer == 0) {
    static const SoundRef hurtSound = acquireSound(kBreakSound);
    playOnce(hurtSound);
  }
  enemy.timer += 1;
  if (enemy.timer % kKnockbackFallEvery == 0) enemy.vy += 1;
  enemy.x += enemy.vx;
  enemy.y += enemy.vy;
  // A brute with no hit points left falls through the ground.
  if (enemy.hp >= 0 && enemy.y > kBruteGroundY) {
    enemy.y = kBruteGroundY;
    enemy.state = BruteRun;
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.pictures[BruteKnockback], 0),
                   kTransparent, kNotMirrored);
  return enemy.y > kScreenHeight;
}

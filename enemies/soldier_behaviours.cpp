// Soldiers, their arrows, flyers and summoners.
#include <cmath>

#include "enemies/behaviours.h"
#include "enemies/blows.h"
#include "enemies/enemy_states.h"
#include "state/battle_state.h"

namespace {

constexpr int32_t kWalkSpeed = 2;  // pixels a frame to the left
constexpr int32_t kFramesPerWalkPicture = 4;
constexpr int32_t kWalkPictures = pictureCount(Walk);
// Each frame of a walk, the soldier stops to shoot with 5 chances in 241,
// and always once it is nearer than kShootFromX.
constexpr int32_t kStopRoll = 240;
constexpr int32_t kStopChances = 5;
constexpr int32_t kShootFromX = 220;

// The bow: picture 0 until frame 38 of the cycle, then one a picture every 8
// frames; the cycle ends at frame 78, the 6th picture's end. A soldier still
// farther than kStayWithinX then walks on.
constexpr int32_t kBowRaised = 30;
constexpr int32_t kFramesPerBowPicture = 8;
constexpr int32_t kBowPictures = 6;
static_assert(kBowPictures == pictureCount(Shoot), "the bow's cycle shows each of its pictures");
constexpr int32_t kStayWithinX = 350;
constexpr int32_t kShotFrame = 70;
// A shot arrow flies at a speed that would take it from the shooter to 100
// pixels left of the screen in 70 frames, 6 to 10 pixels a frame up.
constexpr int32_t kAimBeyondLeftEdge = 100;
constexpr int32_t kShotFlightFrames = 70;
constexpr int32_t kShotRiseLeast = 6;
constexpr int32_t kShotRiseSpread = 4;
// Arrows and missiles leave from the shooter's lower right.
constexpr int32_t kReleaseDx = 16;
constexpr int32_t kReleaseDy = 16;

// An arrow that reaches the giant's body takes a hit point.
constexpr int32_t kArrowDamage = 1;

// A flyer patrols between these; heading left it drops a missile with 3
// chances in 501 a frame, aimed to fly 100 pixels past the left edge in 60
// frames.
constexpr int32_t kPatrolLeft = 250;
constexpr int32_t kPatrolRight = 590;
constexpr int32_t kDropRoll = 500;
constexpr int32_t kDropChances = 3;
constexpr int32_t kMissileFlightFrames = 60;

constexpr int32_t kFlyerFallEvery = 3;
constexpr int32_t kFlungFallEvery = 4;
constexpr int32_t kFramesPerFallPicture = 4;
constexpr int32_t kFallPictures = pictureCount(FlyerFall);
// The falling flyer's picture points down along its motion: a quarter turn
// short of atan2's angle, 1.57075 as first written rather than pi/2, within
// 0.00005 radian of it.
constexpr double kQuarterTurn = 1.57075;
// A flung body spins faster the faster it flies: (vx + 0.1) * 0.1 radians a
// frame.
constexpr double kSpinBias = 0.1;
constexpr double kSpinPerFrame = 0.1;

// A summoner walks in to here, then stands and, after 72 frames, calls every
// frame until it has stood kSummoningFrames: a soldier with 4 chances in 21,
// a flyer with 6.
constexpr int32_t kSummonerStandX = 500;
constexpr int32_t kCallsAfter = 72;
constexpr int32_t kSummoningFrames = 192;
constexpr int32_t kCallRoll = 20;
constexpr int32_t kSoldierCallChances = 4;
constexpr int32_t kFlyerCallChances = 6;
constexpr int32_t kFramesPerSummonerPicture = 4;
constexpr int32_t kSummonerPictures = pictureCount(Summoner);

void releaseArrow(const Enemy& shooter, int32_t vx, int32_t vy) {
  Enemy arrow(shooter.x + kReleaseDx, shooter.y + kReleaseDy, Arrow);
  arrow.vx = vx;
  arrow.vy = vy;
  battle->spawnQueue.push_back(arrow);
}

int64_t bowPhase(const Enemy& shooter) {
  return (int64_t{static_cast<int32_t>(shooter.animCounter)} - kBowRaised) / kFramesPerBowPicture;
}

}  // namespace

bool updateWalk(Enemy& enemy) {
  enemy.animCounter += 1;
  enemy.x -= kWalkSpeed;
  DrawImage(
      enemy.x, enemy.y,
      imageFrame(enemy.pictures[Walk], (enemy.animCounter / kFramesPerWalkPicture) % kWalkPictures),
      kTransparent);
  const int32_t r = RandomUpTo(kStopRoll);
  if (r < kStopChances || enemy.x < kShootFromX) {
    enemy.animCounter = 0;
    enemy.state = Shoot;
  }
  return false;
}

bool updateShoot(Enemy& enemy) {
  enemy.animCounter += 1;
  // The bow's phase is counted in signed arithmetic.
  if (bowPhase(enemy) == kBowPictures) {
    if (enemy.x > kStayWithinX) {
      enemy.state = Walk;  // too far to stay: walk on
      return false;
    }
    enemy.animCounter = 0;
  }
  const int64_t frame = bowPhase(enemy);
  DrawImage(enemy.x, enemy.y, imageFrame(enemy.pictures[Shoot], frame > 0 ? frame : 0),
            kTransparent);
  if (enemy.animCounter == kShotFrame) {
    const int32_t vx = (enemy.x + kAimBeyondLeftEdge) / -kShotFlightFrames;
    const int32_t vy = -kShotRiseLeast - RandomUpTo(kShotRiseSpread);
    releaseArrow(enemy, vx, vy);
    static const SoundRef shotSound = acquireSound(kBowShotSound);
    if (battle->giantHp > 0) playOnce(shotSound);
  }
  return false;
}

bool updateArrow(Enemy& enemy) {
  enemy.x += enemy.vx;
  if (enemy.timer % kArrowFallEvery == 0) enemy.vy += 1;
  enemy.y += enemy.vy;
  DrawSegment(enemy.x + enemy.vx, enemy.y + enemy.vy, enemy.x, enemy.y, 0, 1);
  if (kGiantBodyZone.holds(enemy.x, enemy.y)) {
    static const SoundRef hitSound = acquireSound(kArrowHitSound);
    if (battle->giantHp > 0) playOnce(hitSound);
    woundGiant(kArrowDamage);
    return true;
  }
  enemy.timer += 1;
  return enemy.timer > kFlightFrames;
}

bool updateFlyer(Enemy& enemy) {
  enemy.x += enemy.vx;
  if (enemy.x < kPatrolLeft && enemy.vx < 0) enemy.vx = -enemy.vx;
  if (enemy.x > kPatrolRight && enemy.vx > 0) enemy.vx = -enemy.vx;
  const int32_t r = RandomUpTo(kDropRoll);
  if (r < kDropChances && enemy.vx < 0) {
    const int32_t vx = (enemy.x + kAimBeyondLeftEdge) / -kMissileFlightFrames;
    const int32_t vy = RandomUpTo(1) - 1;  // level or one pixel up
    releaseArrow(enemy, vx, vy);
    static const SoundRef dropSound = acquireSound(kBowShotSound);
    if (battle->giantHp > 0) playOnce(dropSound);
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.pictures[Flyer], 0), kTransparent,
                   enemy.vx > 0 ? kMirrored : kNotMirrored);
  return false;
}

bool updateFlyerFall(Enemy& enemy) {
  if (enemy.timer == 0) {
    static const SoundRef fallSound = acquireSound(kBreakSound);
    playOnce(fallSound);
  }
  if (enemy.timer % kFlyerFallEvery == 0) enemy.vy += 1;
  enemy.y += enemy.vy;
  enemy.x += enemy.vx;
  const double angle = std::atan2(enemy.vy, enemy.vx) - kQuarterTurn;
  DrawImageRotated(
      enemy.x, enemy.y, 1.0, angle,
      imageFrame(enemy.pictures[FlyerFall], (enemy.timer / kFramesPerFallPicture) % kFallPictures),
      kTransparent, kNotMirrored);
  enemy.timer += 1;
  return enemy.timer > kFlightFrames;
}

bool updateFlung(Enemy& enemy) {
  if (enemy.timer == 0) {
    static const SoundRef breakSound = acquireSound(kBreakSound);
    playOnce(breakSound);
  }
  enemy.x += enemy.vx;
  if (enemy.timer % kFlungFallEvery == 0) enemy.vy += 1;
  enemy.y += enemy.vy;
  const double angle = (enemy.vx + kSpinBias) * (enemy.timer * kSpinPerFrame);
  DrawImageRotated(enemy.x, enemy.y, 1.0, angle, imageFrame(enemy.pictures[Flung], 0), kTransparent,
                   kNotMirrored);
  enemy.timer += 1;
  return enemy.timer > kFlightFrames;
}

bool updateSummoner(Enemy& enemy) {
  if (enemy.x > kSummonerStandX) {  // still walking in, drawn as a walking soldier
    enemy.animCounter += 1;
    enemy.x -= kWalkSpeed;
    DrawImage(enemy.x, enemy.y,
              imageFrame(enemy.pictures[Walk],
                         (enemy.animCounter / kFramesPerWalkPicture) % kWalkPictures),
              kTransparent);
    enemy.timer = 0;
    return false;
  }
  enemy.timer += 1;
  if (enemy.timer > kCallsAfter) {
    if (RandomUpTo(kCallRoll) < kSoldierCallChances)
      battle->spawnQueue.push_back(Enemy(kScreenWidth, kSoldierGroundY, Walk));
    if (RandomUpTo(kCallRoll) < kFlyerCallChances) battle->spawnQueue.push_back(arrivingFlyer());
  }
  DrawImage(enemy.x, enemy.y,
            imageFrame(enemy.pictures[Summoner],
                       (enemy.timer / kFramesPerSummonerPicture) % kSummonerPictures),
            kTransparent);
  if (enemy.timer == kSummoningFrames) enemy.state = Walk;
  return false;
}

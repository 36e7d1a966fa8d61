// Soldiers, their arrows, flyers and summoners.
#include <cmath>

#include "enemies/behaviours.h"
#include "enemies/blows.h"
#include "state/battle_state.h"

namespace {

// A summoner calls for help this many frames, then walks on.
constexpr int32_t kSummoningFrames = 192;

// Arrows and missiles leave the shooter from its lower right.
void releaseArrow(const Enemy& shooter, int32_t vx, int32_t vy) {
  Enemy arrow(shooter.x + 16, shooter.y + 16, Arrow);
  arrow.vx = vx;
  arrow.vy = vy;
  battle->spawnQueue.push_back(arrow);
}

int64_t bowPhase(const Enemy& shooter) {
  return (int64_t{static_cast<int32_t>(shooter.animCounter)} - 30) / 8;
}

}  // namespace

bool updateWalk(Enemy& enemy) {
  enemy.animCounter += 1;
  enemy.x -= 2;
  DrawImage(enemy.x, enemy.y, imageFrame(enemy.imgEnemyRun, (enemy.animCounter / 4) % 6),
            kTransparent);
  const int32_t r = RandomUpTo(240);
  if (r < 5 || enemy.x < 220) {
    enemy.animCounter = 0;
    enemy.state = Shoot;
  }
  return false;
}

bool updateShoot(Enemy& enemy) {
  enemy.animCounter += 1;
  // The bow cycle is 78 frames; its phase is counted in signed arithmetic.
  if (bowPhase(enemy) == 6) {
    if (enemy.x > 350) {
      enemy.state = Walk;  // too far to stay: walk on
      return false;
    }
    enemy.animCounter = 0;
  }
  const int64_t frame = bowPhase(enemy);
  DrawImage(enemy.x, enemy.y, imageFrame(enemy.imgEnemyAttack, frame > 0 ? frame : 0),
            kTransparent);
  if (enemy.animCounter == 70) {
    const int32_t vx = (enemy.x + 100) / -70;
    const int32_t vy = -6 - RandomUpTo(4);
    releaseArrow(enemy, vx, vy);
    static const SoundRef shotSound = acquireSound("src/sen_ge_gun_syouon01.mp3");
    if (battle->giantHp > 0) playOnce(shotSound);
  }
  return false;
}

bool updateArrow(Enemy& enemy) {
  enemy.x += enemy.vx;
  if (enemy.timer % 6 == 0) enemy.vy += 1;
  enemy.y += enemy.vy;
  DrawSegment(enemy.x + enemy.vx, enemy.y + enemy.vy, enemy.x, enemy.y, 0, 1);
  // The giant's body.
  if (enemy.x >= 170 && enemy.x <= 199 && enemy.y >= 30 && enemy.y <= 199) {
    static const SoundRef hitSound = acquireSound("src/sen_ka_ya01.mp3");
    if (battle->giantHp > 0) playOnce(hitSound);
    woundGiant(1);
    return true;
  }
  enemy.timer += 1;
  return enemy.timer > kFlightFrames;
}

bool updateFlyer(Enemy& enemy) {
  enemy.x += enemy.vx;
  if (enemy.x < 250 && enemy.vx < 0) enemy.vx = -enemy.vx;
  if (enemy.x > 590 && enemy.vx > 0) enemy.vx = -enemy.vx;
  const int32_t r = RandomUpTo(500);
  if (r < 3 && enemy.vx < 0) {
    const int32_t vx = (enemy.x + 100) / -60;
    const int32_t vy = RandomUpTo(1) - 1;
    releaseArrow(enemy, vx, vy);
    static const SoundRef dropSound = acquireSound("src/sen_ge_gun_syouon01.mp3");
    if (battle->giantHp > 0) playOnce(dropSound);
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.imgEnemy2Run, 0), kTransparent,
                   enemy.vx > 0 ? kMirrored : kNotMirrored);
  return false;
}

bool updateFlyerFall(Enemy& enemy) {
  if (enemy.timer == 0) {
    static const SoundRef fallSound = acquireSound("src/ta_ta_warekie02.mp3");
    playOnce(fallSound);
  }
  if (enemy.timer % 3 == 0) enemy.vy += 1;
  enemy.y += enemy.vy;
  enemy.x += enemy.vx;
  // The picture's downward axis follows the direction of motion.
  const double angle = std::atan2(enemy.vy, enemy.vx) - 1.57075;
  DrawImageRotated(enemy.x, enemy.y, 1.0, angle,
                   imageFrame(enemy.imgEnemy2Damage, (enemy.timer / 4) % 4), kTransparent,
                   kNotMirrored);
  enemy.timer += 1;
  return enemy.timer > kFlightFrames;
}

bool updateFlung(Enemy& enemy) {
  if (enemy.timer == 0) {
    static const SoundRef breakSound = acquireSound("src/ta_ta_warekie02.mp3");
    playOnce(breakSound);
  }
  enemy.x += enemy.vx;
  if (enemy.timer % 4 == 0) enemy.vy += 1;
  enemy.y += enemy.vy;
  const double angle = (enemy.vx + 0.1) * (enemy.timer * 0.1);
  DrawImageRotated(enemy.x, enemy.y, 1.0, angle, imageFrame(enemy.imgEnemyRun, 0), kTransparent,
                   kNotMirrored);
  enemy.timer += 1;
  return enemy.timer > kFlightFrames;
}

bool updateSummoner(Enemy& enemy) {
  if (enemy.x > 500) {  // still walking in
    enemy.animCounter += 1;
    enemy.x -= 2;
    DrawImage(enemy.x, enemy.y, imageFrame(enemy.imgEnemyRun, (enemy.animCounter / 4) % 6),
              kTransparent);
    enemy.timer = 0;
    return false;
  }
  enemy.timer += 1;
  if (enemy.timer > 72) {
    if (RandomUpTo(20) < 4) battle->spawnQueue.push_back(Enemy(kScreenWidth, 208, Walk));
    if (RandomUpTo(20) < 6) {
      const int32_t y = 30 + RandomUpTo(120);
      Enemy flyer(kScreenWidth, y, Flyer);
      flyer.vx = -1 - RandomUpTo(1);
      battle->spawnQueue.push_back(flyer);
    }
  }
  DrawImage(enemy.x, enemy.y, imageFrame(enemy.imgEnemy3, (enemy.timer / 4) % 6), kTransparent);
  if (enemy.timer == kSummoningFrames) enemy.state = Walk;
  return false;
}

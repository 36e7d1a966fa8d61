// The brute: it leaps in, runs, hops, slashes and is knocked back.
#include "enemies/behaviours.h"
#include "enemies/blows.h"
#include "state/battle_state.h"

namespace {}  // namespace

bool updateBruteRun(Enemy& enemy) {
  enemy.animCounter += 1;
  enemy.x -= 3;
  DrawImage(enemy.x, enemy.y, imageFrame(enemy.imgURun, (enemy.animCounter / 4) % 6), kTransparent);
  if (enemy.x < 380) {
    enemy.vx = -8;
    enemy.vy = -5;
    enemy.timer = 0;
    enemy.state = BruteLeap;
  }
  // A random hop wins over the leap.
  if (RandomUpTo(500) < 5) {
    enemy.vx = -2;
    enemy.vy = -8;
    enemy.timer = 0;
    enemy.state = BruteHop;
  }
  return false;
}

bool updateBruteLeap(Enemy& enemy) {
  enemy.timer += 1;
  if (enemy.timer % 5 == 0) enemy.vy += 1;
  enemy.x += enemy.vx;
  if (enemy.x < 230) {
    enemy.timer = 0;
    enemy.state = BruteSlash;
  }
  // Landing wins over the slash.
  enemy.y += enemy.vy;
  if (enemy.y > kBruteGroundY) {
    enemy.y = kBruteGroundY;
    enemy.state = BruteRun;
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.imgUNJump, 0), kTransparent,
                   kNotMirrored);
  return false;
}

bool updateBruteSlash(Enemy& enemy) {
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.imgUAttack, enemy.timer / 3),
                   kTransparent, kNotMirrored);
  // The sound is first loaded when it is first played.
  if (enemy.timer == 15 && battle->giantHp > 0) {
    static const SoundRef slashSound = acquireSound("src/sen_ka_hamono_syupin01.mp3");
    playOnce(slashSound);
  }
  if (enemy.timer == 21) woundGiant(10);
  enemy.timer += 1;
  if (enemy.timer / 3 == 10) {
    // The hop back counts on from the slash's timer.
    enemy.state = BruteHop;
    enemy.vx = 8;
    enemy.vy = -4;
  }
  return false;
}

bool updateBruteHop(Enemy& enemy) {
  enemy.timer += 1;
  if (enemy.timer % 3 == 0) enemy.vy += 1;
  enemy.x += enemy.vx;
  if (enemy.x < 220) {
    woundGiant(5);  // the body blow
    enemy.vx = 8;
    enemy.vy = -2;
  }
  enemy.y += enemy.vy;
  if (enemy.y > kBruteGroundY) {
    enemy.y = kBruteGroundY;
    enemy.state = BruteRun;
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, -enemy.timer * 0.5317, imageFrame(enemy.imgUJump, 0),
                   kTransparent, kNotMirrored);
  return false;
}

bool updateBruteKnockback(Enemy& enemy) {
  if (enemy.timer == 0) {
    static const SoundRef hurtSound = acquireSound("src/ta_ta_warekie02.mp3");
    playOnce(hurtSound);
  }
  enemy.timer += 1;
  if (enemy.timer % 6 == 0) enemy.vy += 1;
  enemy.x += enemy.vx;
  enemy.y += enemy.vy;
  // A brute with no hit points left falls through the ground.
  if (enemy.hp >= 0 && enemy.y > kBruteGroundY) {
    enemy.y = kBruteGroundY;
    enemy.state = BruteRun;
  }
  DrawImageRotated(enemy.x, enemy.y, 1.0, 0.0, imageFrame(enemy.imgUDamage, 0), kTransparent,
                   kNotMirrored);
  return enemy.y > kScreenHeight;
}

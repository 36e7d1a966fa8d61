#include <algorithm>
#include <cmath>

#include "assets/sound_cache.h"
#include "effects/effect.h"
#include "enemies/blows.h"
#include "enemies/enemy.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

// The giant's hands meet here; the shock-wave rings grow from this point.
constexpr int32_t kClapX = 234;
constexpr int32_t kClapY = 54;

bool updateBeam(Effect& beam) {
  DrawImage(100, -20, imageFrame(beam.beamEffectImages, beam.counter / 4), kTransparent);
  beam.counter += 1;
  return beam.counter >= 24;
}

// Where a blast stands along the ground, from its delay.
int32_t blastX(int32_t delay) {
  return static_cast<int32_t>(150 * std::cos((delay - 60) * 3.141592 / 30 - 1.8849552000000003) +
                              50);
}

bool updateBlast(Effect& blast) {
  blast.counter += 1;
  if (blast.counter < blast.delay) return false;
  const int32_t bx = blastX(blast.delay);
  if (blast.counter == blast.delay) {
    static const SoundRef blastSound = acquireSound("src/sen_mi_lasergun04.mp3");
    StartSound(blastSound.get().handle, kPlayOnce, 1);
    // The middle 64 pixels of the blast throw the soldiers standing in it.
    for (Enemy& enemy : battle->enemyList) {
      if ((enemy.state == Walk || enemy.state == Shoot) && enemy.x >= bx + 96 &&
          enemy.x <= bx + 159) {
        flingEnemy(enemy);
        enemy.vy = -6 - RandomUpTo(5);
        enemy.vx = RandomUpTo(8) - 4;
      }
    }
  }
  if (blast.counter - blast.delay >= 24) return true;
  DrawImage(bx, 0, imageFrame(blast.blastImages, (blast.counter - blast.delay) / 4), kTransparent);
  return false;
}

bool updateShockWave(Effect& wave) {
  const int32_t radius = 18 * wave.counter;
  for (int32_t ring = 0; ring < 3; ++ring)
    DrawCircleShape(kClapX, kClapY, radius + ring, 0, kOutline);
  for (Enemy& enemy : battle->enemyList) {
    // A record at a far corner of the 32-bit plane is over 2^63 away,
    // squared: the sum is taken unsigned, where it fits.
    const int64_t dx = enemy.x - int64_t{kClapX};
    const int64_t dy = enemy.y - int64_t{kClapY};
    const uint64_t distanceSquared = uint64_t(dx * dx) + uint64_t(dy * dy);
    if (distanceSquared >= uint64_t(int64_t{radius} * radius)) continue;
    switch (enemy.state) {
      case Arrow:
        sendArrowAway(enemy);
        break;
      case BruteRun:
      case BruteHop:
      case BruteLeap:
        woundBrute(enemy);
        enemy.vx = 3 + RandomUpTo(6);
        enemy.vy = -RandomUpTo(4);
        break;
      case Flyer:
        bringDownFlyer(enemy);
        enemy.vx += 1 + RandomUpTo(2);
        enemy.vy = -2 - RandomUpTo(4);
        break;
      default:
        break;
    }
  }
  wave.counter += 1;
  return wave.counter > 6;
}

bool updateDeflectedArrow(Effect& arrow) {
  arrow.x += arrow.vx;
  if (arrow.counter % 6 == 0) arrow.vy += 1;
  arrow.y += arrow.vy;
  DrawSegment(arrow.x + arrow.vx, arrow.y + arrow.vy, arrow.x, arrow.y, 0, 1);

  // Only the first enemy in the arrow's way is struck.
  auto struck =
      std::find_if(battle->enemyList.begin(), battle->enemyList.end(), [&](const Enemy& enemy) {
        const bool target = enemy.state == Walk || enemy.state == Shoot || enemy.state == Flyer ||
                            enemy.state == Summoner || enemy.state == BruteHop;
        return target && enemy.x >= arrow.x - 16 && enemy.x <= arrow.x + 15 &&
               enemy.y >= arrow.y - 8 && enemy.y <= arrow.y + 7;
      });
  if (struck != battle->enemyList.end()) {
    Enemy& enemy = *struck;
    if (enemy.state == BruteHop) {
      // The hopping brute bats the arrow back at the giant.
      Enemy returned(arrow.x, arrow.y, Arrow);
      returned.timer = 0;
      returned.vx = -arrow.vx;
      returned.vy = arrow.vy;
      battle->enemyList.push_back(returned);
      return true;
    }
    if (enemy.state == Flyer) {
      bringDownFlyer(enemy);
      enemy.vx += RandomUpTo(4) - 2;
      enemy.vy = -1 - RandomUpTo(3);
    } else {
      flingEnemy(enemy);
      enemy.vy = -2 - RandomUpTo(4);
      enemy.vx = RandomUpTo(8) - 4;
    }
  }
  arrow.counter += 1;
  return arrow.counter > kFlightFrames;
}

bool updateSoul(Effect& soul) {
  if (soul.counter % 5 == 0) soul.y -= 1;
  soul.x = static_cast<int32_t>(30 * std::cos(0.05 * soul.counter) + 170);
  DrawImage(soul.x, soul.y, imageFrame(soul.soulImages, (soul.counter / 4) % 4), kTransparent);
  soul.counter += 1;
  return soul.counter > 600;
}

}  // namespace

bool Effect::update() {
  switch (kind) {
    case Beam:
      return updateBeam(*this);
    case Blast:
      return updateBlast(*this);
    case ShockWave:
      return updateShockWave(*this);
    case DeflectedArrow:
      return updateDeflectedArrow(*this);
    case Soul:
      return updateSoul(*this);
    default:
      return true;  // an unknown kind ends at once
  }
}

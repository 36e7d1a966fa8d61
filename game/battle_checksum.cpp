/*
 * Boils the battle down to one 64-bit number, so that two runs can be compared at a frame. The
 * frame number and the giant are passed in, the rest is read from program-wide state at the moment
 * of the call. The order of the numbers is part of the result.
 */
#include "game/battle_checksum.h"

#include <initializer_list>
#include <vector>

#include "effects/effect.h"
#include "enemies/enemy.h"
#include "giant/giant.h"
#include "state/battle_state.h"

namespace {

struct Fnv1a {
  uint64_t hash = 0xcbf29ce484222325u;

  // Each number goes in as eight bytes, lowest first, so the machine's byte order does not matter.
  void add(std::initializer_list<int64_t> numbers) {
    for (int64_t number : numbers) {
      const uint64_t bits = static_cast<uint64_t>(number);
      for (int byte = 0; byte < 8; ++byte) {
        hash ^= (bits >> (8 * byte)) & 0xFF;
        hash *= 0x100000001b3u;
      }
    }
  }

  void addEnemies(const std::vector<Enemy>& enemies) {
    // The count goes in first, so an enemy moved from the end of the list to the front of the
    // queue changes the sum.
    add({static_cast<int64_t>(enemies.size())});
    for (const Enemy& e : enemies) {
      add({e.state, e.timer, e.hp, e.x, e.y, e.vx, e.vy, e.animCounter});
    }
  }
};

}  // namespace

uint64_t battleChecksum(int32_t frameNumber, const Giant& giant) {
  Fnv1a sum;
  sum.add({frameNumber, giantHp, killCount, fadeCounter});
  sum.add({giant.pTimer, giant.needleTimer, giant.beamTimer, giant.clapTimer});
  sum.addEnemies(enemyList);
  sum.addEnemies(spawnQueue);
  sum.add({static_cast<int64_t>(effectList.size())});
  for (const Effect& e : effectList) sum.add({e.kind, e.counter, e.delay, e.x, e.y, e.vx, e.vy});
  return sum.hash;
}

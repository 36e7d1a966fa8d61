// Everything the program asks of an enemy state, in one entry per state: its
// name in logs and scenarios, its update, the pictures it is drawn with, what
// each of the giant's blows does to it and how the crowd start places it. A
// new state is its enumerator (enemies/enemy.h), its behaviour and its entry
// here, with its pictures in assets/manifest.csv; the check at the end fails
// while the entry is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "assets/manifest.h"
#include "enemies/behaviours.h"
#include "enemies/enemy.h"

// What the close blow and the needle thrust do to an enemy in their zone
// (giant/hit_rules.cpp).
enum class OnCloseBlow : uint8_t {
  Untouched,
  ThrowAgain,  // a flung body is thrown up and on again
  Deflect,     // the arrow goes and a deflected arrow flies back from it
  BringDown,   // a flyer starts to fall
  KnockOn,     // a falling flyer is knocked up and away
  Wound,       // the brute loses a hit point and is knocked back
};

// What a blast does to an enemy in its band (effects/effect_update.cpp).
enum class OnBlast : uint8_t { Untouched, Fling };

// What the shock wave does to an enemy inside its ring.
enum class OnShockWave : uint8_t { Untouched, SendAway, Wound, BringDown };

// What a deflected arrow does to the first enemy in its way; one that it
// leaves untouched is not in its way.
enum class OnDeflectedArrow : uint8_t {
  Untouched,
  Fling,
  BringDown,
  BatBack,  // the enemy sends it back at the giant as a new arrow
};

// Where the crowd start (game/crowd.cpp) puts an enemy in this state; states
// that last no more than a moment stay out of it.
enum class InCrowd : uint8_t { LeftOut, OnTheGround, InTheAir };

struct EnemyStateEntry {
  EnemyState state;
  const char* name;  // as the runner's scenarios spell it
  // One frame of the state; true when the record is to be removed.
  bool (*update)(Enemy& enemy);
  // The strip of the assets' manifest the state is drawn with; each record
  // holds it (Enemy::pictures).
  const PictureFile* pictures = &kNoPictures;
  OnCloseBlow closeBlows = OnCloseBlow::Untouched;
  OnBlast blast = OnBlast::Untouched;
  OnShockWave shockWave = OnShockWave::Untouched;
  OnDeflectedArrow deflectedArrow = OnDeflectedArrow::Untouched;
  InCrowd crowd = InCrowd::LeftOut;
  int32_t crowdVx = 2;
};

// In the order of EnemyState.
inline constexpr EnemyStateEntry kEnemyStates[] = {
    {.state = Walk,
     .name = "Walk",
     .update = updateWalk,
     .pictures = &kSoldierWalkStrip,
     .blast = OnBlast::Fling,
     .deflectedArrow = OnDeflectedArrow::Fling,
     .crowd = InCrowd::OnTheGround},
    {.state = Flung,
     .name = "Flung",
     .update = updateFlung,
     .pictures = &kSoldierWalkStrip,
     .closeBlows = OnCloseBlow::ThrowAgain,
     .crowd = InCrowd::OnTheGround},
    {.state = Shoot,
     .name = "Shoot",
     .update = updateShoot,
     .pictures = &kSoldierShootStrip,
     .blast = OnBlast::Fling,
     .deflectedArrow = OnDeflectedArrow::Fling,
     .crowd = InCrowd::OnTheGround},
    {.state = Arrow,
     .name = "Arrow",
     .update = updateArrow,
     .closeBlows = OnCloseBlow::Deflect,
     .shockWave = OnShockWave::SendAway,
     .crowd = InCrowd::InTheAir,
     .crowdVx = -5},
    {.state = Flyer,
     .name = "Flyer",
     .update = updateFlyer,
     .pictures = &kFlyerPicture,
     .closeBlows = OnCloseBlow::BringDown,
     .shockWave = OnShockWave::BringDown,
     .deflectedArrow = OnDeflectedArrow::BringDown,
     .crowd = InCrowd::InTheAir,
     .crowdVx = -1},
    {.state = FlyerFall,
     .name = "FlyerFall",
     .update = updateFlyerFall,
     .pictures = &kFlyerFallStrip,
     .closeBlows = OnCloseBlow::KnockOn,
     .crowd = InCrowd::OnTheGround},
    {.state = Summoner,
     .name = "Summoner",
     .update = updateSummoner,
     .pictures = &kSummonerStrip,
     .deflectedArrow = OnDeflectedArrow::Fling,
     .crowd = InCrowd::OnTheGround},
    {.state = BruteRun,
     .name = "BruteRun",
     .update = updateBruteRun,
     .pictures = &kBruteRunStrip,
     .closeBlows = OnCloseBlow::Wound,
     .shockWave = OnShockWave::Wound,
     .crowd = InCrowd::OnTheGround},
    {.state = BruteHop,
     .name = "BruteHop",
     .update = updateBruteHop,
     .pictures = &kBruteHopPicture,
     .closeBlows = OnCloseBlow::Wound,
     .shockWave = OnShockWave::Wound,
     .deflectedArrow = OnDeflectedArrow::BatBack,
     .crowd = InCrowd::OnTheGround},
    {.state = BruteLeap,
     .name = "BruteLeap",
     .update = updateBruteLeap,
     .pictures = &kBruteLeapPicture,
     .closeBlows = OnCloseBlow::Wound,
     .shockWave = OnShockWave::Wound,
     .crowd = InCrowd::OnTheGround},
    {.state = BruteSlash,
     .name = "BruteSlash",
     .update = updateBruteSlash,
     .pictures = &kBruteSlashStrip},
    {.state = BruteKnockback,
     .name = "BruteKnockback",
     .update = updateBruteKnockback,
     .pictures = &kBruteKnockbackPicture},
};

namespace enemy_states_detail {
constexpr bool everyStateInItsPlace() {
  if (std::size(kEnemyStates) != EnemyStateCount) return false;
  for (std::size_t i = 0; i < std::size(kEnemyStates); ++i) {
    if (kEnemyStates[i].state != static_cast<int32_t>(i)) return false;
  }
  return true;
}
// The entry of a number that names no state: it does nothing, stays, and no
// blow touches it.
inline constexpr EnemyStateEntry kNoState{
    .state = EnemyStateCount, .name = "", .update = [](Enemy&) { return false; }};
}  // namespace enemy_states_detail

static_assert(enemy_states_detail::everyStateInItsPlace(),
              "every EnemyState needs its entry in kEnemyStates, in the enum's order");

// How many frames the strip of a state has.
constexpr int32_t pictureCount(EnemyState state) { return kEnemyStates[state].pictures->frames; }

inline const EnemyStateEntry& enemyState(int32_t state) {
  return state >= 0 && state < EnemyStateCount ? kEnemyStates[state]
                                               : enemy_states_detail::kNoState;
}

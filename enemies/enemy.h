// One record for every hostile object on the field: its state number says
// what it is and what it is doing.
#pragma once

#include <array>
#include <cstdint>

#include "assets/image_cache.h"

// An arrow, a flung body, a falling flyer and a deflected arrow go once their
// timer passes this.
constexpr int32_t kFlightFrames = 300;
// An arrow's vy grows by one every this many updates; a deflected one's too.
constexpr int32_t kArrowFallEvery = 6;
// Far past kFlightFrames: the record goes at its next update.
constexpr int32_t kTimerGone = 99999;
// The y of a soldier or summoner on the ground, and of the brute, whose
// picture is taller.
constexpr int32_t kSoldierGroundY = 208;
constexpr int32_t kBruteGroundY = 192;

enum EnemyState : int32_t {
  Walk = 0,
  Flung = 1,
  Shoot = 2,
  Arrow = 3,
  Flyer = 4,
  FlyerFall = 5,
  Summoner = 6,
  BruteRun = 7,
  BruteHop = 8,
  BruteLeap = 9,
  BruteSlash = 10,
  BruteKnockback = 11,
  EnemyStateCount,  // not a state: each one before it has its entry in enemies/enemy_states.h
};

struct Enemy {
  Enemy(int32_t x, int32_t y, int32_t state);

  // Advances the record by one frame and draws it; true when it is to be removed.
  bool update();

  int32_t state;
  int32_t timer = 0;
  int32_t hp = 5;
  int32_t x;
  int32_t y;
  int32_t vx = 0;
  int32_t vy = 0;
  uint32_t animCounter = 0;
  // Each state's pictures, in the order of EnemyState, as its entry in
  // enemies/enemy_states.h names them; held while the record lives, so a
  // picture stays loaded while an enemy could be drawn with it.
  std::array<ImageRef, EnemyStateCount> pictures;
};

// The lists themselves are part of the battle state (state/battle_state.h).
// Appends spawnQueue to enemyList and empties it.
void mergeSpawnQueue();
// Updates every live enemy in list order and removes the finished ones.
void updateEnemies();

// A flyer entering at the right edge, 30 to 150 pixels down, heading left at
// 1 or 2 pixels a frame; the height is drawn first, then the speed.
Enemy arrivingFlyer();

// One record for every hostile object on the field: its state number says
// what it is and what it is doing.
#pragma once

#include <cstdint>

#include "assets/image_cache.h"

// An arrow, a flung body, a falling flyer and a deflected arrow go once their
// timer passes this.
constexpr int32_t kFlightFrames = 300;
// Far past kFlightFrames: the record goes at its next update.
constexpr int32_t kTimerGone = 99999;
// The brute's y when it stands on the ground.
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
  ImageRef imgEnemyRun;
  ImageRef imgEnemyAttack;
  ImageRef imgEnemy2Run;
  ImageRef imgEnemy2Damage;
  ImageRef imgEnemy3;
  ImageRef imgURun;
  ImageRef imgUJump;
  ImageRef imgUNJump;
  ImageRef imgUAttack;
  ImageRef imgUDamage;
};

// The lists themselves are part of the battle state (state/battle_state.h).
// Appends spawnQueue to enemyList and empties it.
void mergeSpawnQueue();
// Updates every live enemy in list order and removes the finished ones.
void updateEnemies();

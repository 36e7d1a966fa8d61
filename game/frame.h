// One frame of the battle, in its fixed order: sky, background, giant, spawns,
// enemies, effects, HUD, death fade, present.
#pragma once

#include <cstdint>

#include "assets/image_cache.h"
#include "giant/giant.h"

struct Battle {
  ImageRef backgroundImage = acquireImage("src/bg.png");
  Giant giant;
  int32_t skyPhase = 0;
  int32_t frameNumber = 0;  // the first frame is number 1
};

void runFrame(Battle& battle, bool spawnScheduleOn = true);

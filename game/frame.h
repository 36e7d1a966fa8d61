// One frame of the battle, in its fixed order: sky, background, giant, spawns,
// enemies, effects, HUD, death fade, present.
#pragma once

#include "game/comforts.h"

// Runs on the program-wide battle.
void runFrame(bool spawnScheduleOn = true, const Comforts& comforts = {});

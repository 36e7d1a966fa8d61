// One frame of the battle, in its fixed order: sky, background, giant, spawns,
// enemies, effects, HUD, death fade, present.
#pragma once

#include "state/battle_state.h"

void runFrame(Battle& battle, bool spawnScheduleOn = true);

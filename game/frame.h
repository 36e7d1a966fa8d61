// One frame of the battle, in its fixed order: sky, background, giant, spawns,
// enemies, effects, HUD, death fade, present.
#pragma once

// Runs on the program-wide battle.
void runFrame(bool spawnScheduleOn = true);

// When new enemies enter the field, on a repeating 1800-frame cycle.
#pragma once

#include <cstdint>

// A frame's place in the cycle is frameNumber modulo this.
constexpr int32_t kArrivalCycleFrames = 1800;

void runSpawnSchedule(int32_t frameNumber);

// When new enemies enter the field, on a repeating 1800-frame cycle.
#pragma once

#include <cstdint>

void runSpawnSchedule(int32_t frameNumber);

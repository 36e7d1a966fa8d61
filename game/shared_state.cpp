/*
 * Sets the starting values: 640 hit points, no kills, no key down.
 */
#include "game/shared_state.h"

int32_t giantHp = 640;
uint32_t killCount = 0;
uint8_t keyState[256] = {};

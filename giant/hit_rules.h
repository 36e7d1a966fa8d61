// What the two close attacks, the close blow and the needle thrust, strike;
// how each enemy state reacts is its entry in enemies/enemy_states.h.
#pragma once

#include <cstdint>

struct Enemy;

void applyCloseBlowHit();
void applyNeedleHit();
// Knocks a struck arrow back as a deflected arrow starting at (x, arrow's y).
void deflectArrow(const Enemy& arrow, int32_t x, int32_t vx);

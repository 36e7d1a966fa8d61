// What the two close attacks strike and how each kind of enemy reacts.
#pragma once

#include <cstdint>

struct Enemy;

void applyPHit();
void applyNeedleHit();
// Knocks a struck arrow back as a deflected arrow starting at (x, arrow's y).
void deflectArrow(const Enemy& arrow, int32_t x, int32_t vx);

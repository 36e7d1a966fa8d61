// A crowd on the field, for measuring frames: the benchmark's crowd case and
// the browser page's test parameter ?crowd=N start from it.
#pragma once

#include <cstdint>

// The giant of the crowd start, and of the benchmark's, does not fall: no
// crowd takes 2^30 hit points.
constexpr int32_t kUndyingHp = 1 << 30;

// A field of n enemies spread over every lasting state, with the blasts of a
// beam about to go off, a shock wave, a beam flash, a deflected arrow and the
// soul in the air.
void fillCrowd(int n);

// Runs the game from a crowd of n enemies, with a giant that does not fall.
int runCrowd(int n);

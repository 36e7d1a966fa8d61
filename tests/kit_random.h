// The kit's random generator as the runner documents it (MT19937, RandomUpTo
// by scaling), so tests can choose seeds and predict what enemies draw.
#pragma once

#include <cstdint>
#include <random>

struct KitRandom {
  explicit KitRandom(uint32_t seed) : generator(seed) {}
  int upTo(int n) { return static_cast<int>((uint64_t{generator()} * uint64_t(n + 1)) >> 32); }
  std::mt19937 generator;
};

// The first seed from 1 on whose draws the predicate accepts.
template <typename Predicate>
unsigned firstSeedWhere(Predicate accepts) {
  for (unsigned seed = 1;; ++seed) {
    KitRandom draws(seed);
    if (accepts(draws)) return seed;
  }
}

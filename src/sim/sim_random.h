// The simulator's own pseudo-random numbers (SplitMix64): the same seed gives the same
// sequence on every machine and standard library, which std::uniform_int_distribution does
// not promise.
#pragma once

#include <cstdint>

struct SimRandom {
  uint64_t state = 0;
};

void SeedRandom(SimRandom& random, uint64_t seed);
uint64_t NextRandom(SimRandom& random);
// A number from lo to hi, both included (lo when hi < lo).
uint32_t RandomBetween(SimRandom& random, uint32_t lo, uint32_t hi);

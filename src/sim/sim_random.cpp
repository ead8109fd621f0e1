/*
 * Draws numbers by stepping a counter and mixing a copy of it.
 */
#include "sim/sim_random.h"

void SeedRandom(SimRandom& random, uint64_t seed) {
  random.state = seed;
}

uint64_t NextRandom(SimRandom& random) {
  uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t RandomBetween(SimRandom& random, uint32_t lo, uint32_t hi) {
  if (hi <= lo) return lo;
  // In 64 bits, lo 0 with hi 0xFFFFFFFF gives 2^32 rather than a zero divisor.
  const uint64_t span = static_cast<uint64_t>(hi) - lo + 1;
  return lo + static_cast<uint32_t>(NextRandom(random) % span);
}

// One seed of the fault soak: the satellite's store and the world's faults, the station folder
// as the operator left it, and what each pass does. Everything follows from the seed, so a
// failing seed is replayed alone and does the same again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "sim/sim_config.h"

struct SoakFile {
  std::string name;
  std::string content;
};

struct SoakPass {
  KeyCode key = 0;             // F1 (then A), F2 or F3; F3 with nothing to send becomes F2
  int64_t diskFreeBytes = -1;  // the disk fills up after this many bytes of the pass; -1: never
  uint64_t escapeAfterMs = 0;  // the operator presses ESC this long after the key; 0: never
};

struct SoakPlan {
  uint64_t seed = 0;
  SimConfig sim;
  std::vector<SoakFile> stationFiles;  // the folder before the first pass, ORBLINK.CNF apart
  std::vector<SoakPass> passes;
};

SoakPlan MakeSoakPlan(uint64_t seed);
// The plan in a few lines, for a replayed seed.
std::string DescribeSoakPlan(const SoakPlan& plan);

// What must hold in a station folder after every pass, whatever broke it: partial downloads
// are prefixes of the satellite's files and completed ones equal them, no file of the
// operator's is lost or changed, the directory file holds whole records, and the request stamp
// has not moved past a header the station never stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_world.h"
#include "soak_plan.h"

struct SoakViolation {
  std::string kind;  // one word per class of fault, for the tally
  std::string detail;
};

struct SoakCheckInput {
  std::string folder;
  const SimWorld* world = nullptr;
  std::vector<SoakFile> operatorFiles;   // the .OUT files and other files of the operator
  std::vector<uint32_t> initialNumbers;  // the satellite's files before any upload
};

// Appends what does not hold. `garbledInPartials` counts the partial downloads that differ
// from the satellite's file in no more bytes than the line garbled: FTL0 carries no check
// value, so only the check at completion can find those.
void CheckStationFolder(const SoakCheckInput& input, std::vector<SoakViolation>& violations,
                        uint64_t& garbledInPartials);

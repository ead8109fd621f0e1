// What must hold in a station folder after every pass, whatever broke it: partial downloads
// are prefixes of the satellite's files and completed ones equal them, no file of the
// operator's is lost or changed, the directory file holds whole records, and the request stamp
// has not moved past a header the station never stored.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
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
  // For each file, the bytes [from, to) of its partial file that passes wrote while the line
  // lost, added or changed a byte: what the line may have spoiled.
  std::map<uint32_t, std::vector<std::pair<uint64_t, uint64_t>>> spoiledRanges;
};

// Appends what does not hold. A partial download that is no prefix of the satellite's file is
// a fault unless its first wrong byte lies in bytes written while the line spoiled bytes: FTL0
// carries no check value, so a changed byte in the body shows only in the check of the whole
// file at completion, which must then find it (no .DL may differ). Such files are noted in
// `spoiledPartials` by name.
void CheckStationFolder(const SoakCheckInput& input, std::vector<SoakViolation>& violations,
                        std::set<std::string>& spoiledPartials);

// What must hold in a station folder after every pass, whatever broke it: partial downloads
// are prefixes of the satellite's files and completed ones equal them, no file of the
// operator's is lost or changed, the directory file holds whole records, and the request stamp
// has not moved past a header the station never stored.
#pragma once

#include <cstdint>
#include <set>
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
  // Files whose download the serial line spoiled: a byte lost, added or changed on the line
  // while a pass fetched them.
  std::set<uint32_t> spoiledDownloads;
};

// Appends what does not hold. A partial download that is no prefix of the satellite's file is
// a fault unless the line spoiled its download: FTL0 carries no check value, and the check of
// the file against its header at completion must then find it (no .DL may differ). Such files
// are noted in `spoiledPartials` by name.
void CheckStationFolder(const SoakCheckInput& input, std::vector<SoakViolation>& violations,
                        std::set<std::string>& spoiledPartials);

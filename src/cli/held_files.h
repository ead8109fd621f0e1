// What the station folder already holds of the satellite's files: completed downloads (".DL")
// and partial ones (".PDL", an empty one being a queued download), by file number, whatever
// leading zeros their names carry.
#pragma once

#include <cstdint>
#include <map>

struct HeldFile {
  bool downloaded = false;  // a ".DL" file is there
  bool partial = false;     // a ".PDL" file is there
  uint64_t partialSize = 0;
};

using HeldFiles = std::map<int32_t, HeldFile>;

// Looks through the station folder; names that give no file number are passed over.
HeldFiles FindHeldFiles();

// What the station folder already holds of the satellite's files: completed downloads (".DL")
// and partial ones (".PDL", an empty one being a queued download), by file number, whatever
// leading zeros their names carry.
#pragma once

#include <cstdint>
#include <map>
#include <string>

enum class HeldState {
  kNone,        // nothing of the file is here
  kDownloaded,  // a ".DL" file is there
  kPartial,     // a ".PDL" file with bytes in it, and no ".DL"
  kQueued,      // an empty ".PDL" file, and no ".DL"
};

struct HeldFile {
  HeldState state = HeldState::kNone;
  uint64_t partialSize = 0;  // of a kPartial file
};

using HeldFiles = std::map<int32_t, HeldFile>;

// Looks through the station folder; names that give no file number are passed over.
HeldFiles FindHeldFiles();
// The state of one file number; kNone for a number the folder holds nothing of.
HeldFile HeldFileOf(const HeldFiles& held, int32_t number);
// "downloaded", "partial", "queued", or "" for kNone.
const char* HeldStateName(HeldState state);

// A file number as the listing and the transfer files' names show it: upper-case hexadecimal
// without leading zeros.
std::string FileNumberText(int32_t number);

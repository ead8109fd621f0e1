// The satellite's local directory file as the subcommands read it: its entries without
// repeated file numbers (the first one met stays, as in the review), in the review's order.
#pragma once

#include <string>
#include <vector>

#include "screen/text.h"
#include "store/directory_entry.h"

// The directory file of the satellite the subcommand works on, `satelliteOption` (--satellite)
// when given, else ORBLINK.CNF's: its base callsign and ".DIR".
ShortString DirectoryFileName(const ShortString& satelliteOption);

// Reads the whole directory file; sorted by size when `bySize`, else by upload time, oldest
// first (equal keys keep their file order). False, with `error` saying why, when the file is
// missing or cannot be read to its end.
[[nodiscard]] bool LoadLocalDirectory(const ShortString& fileName, bool bySize,
                                      std::vector<DirectoryEntry>& entries, std::string& error);

// True when the entry is addressed to `callsign`: the destination and the callsign agree on
// their base callsigns (letter case and SSID aside).
bool AddressedTo(const DirectoryEntry& entry, const ShortString& callsign);

// orblink list: the satellite's local directory, as the review lists it, with what the station
// folder holds of each file; filters for scripts and people, and TSV or JSON output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_io.h"
#include "screen/text.h"
#include "store/directory_entry.h"

enum class ListFormat { kColumns, kTsv, kJson };

struct ListOptions {
  ShortString satellite;  // empty: ORBLINK.CNF's
  bool toMe = false;
  bool bulletins = false;
  bool since = false;
  int32_t sinceTime = 0;  // with `since`: upload times from this one on
  ShortString titleWord;  // empty: any title
  ListFormat format = ListFormat::kColumns;
};

extern const char kListUsage[];

// False, with `error`, for a command line that is not one of list's.
[[nodiscard]] bool ParseListOptions(const std::vector<std::string>& arguments, ListOptions& options,
                                    std::string& error);
// True when the entry passes every filter the options ask for; `myCallsign` for --to-me.
bool ListFilterPasses(const DirectoryEntry& entry, const ListOptions& options,
                      const ShortString& myCallsign);

// Runs the subcommand in the station folder; returns its exit code.
int RunList(const std::vector<std::string>& arguments, CommandIo& io);

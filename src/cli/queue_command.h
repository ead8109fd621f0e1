// orblink queue: downloads queued the way the station expects them, as empty partial files
// (".PDL") that F2 picks up; by number, or every file of the directory addressed to MYCALL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_io.h"
#include "screen/text.h"

struct QueueOptions {
  std::vector<int32_t> numbers;
  bool mine = false;
  ShortString satellite;  // for --mine; empty: ORBLINK.CNF's
};

extern const char kQueueUsage[];

// A file number as the listing shows it: hexadecimal digits (an "0x" before them allowed),
// at most 32 bits, not 0. False for anything else.
[[nodiscard]] bool ParseQueueNumber(const std::string& text, int32_t& number);
// False, with `error`, for a command line that is not one of queue's.
[[nodiscard]] bool ParseQueueOptions(const std::vector<std::string>& arguments,
                                     QueueOptions& options, std::string& error);

// Runs the subcommand in the station folder; returns its exit code.
int RunQueue(const std::vector<std::string>& arguments, CommandIo& io);

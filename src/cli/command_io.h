// What a subcommand works with besides the station folder (gPlatform.files): its standard
// streams, whether its input is a terminal, and the time. The program fills it from the
// process; tests from string streams.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

struct CommandIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool inputIsTerminal = false;
  int64_t now = 0;  // seconds since 1970, UTC
};

// The exit codes of every subcommand.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitUserError = 1,       // with a one-line message on standard error
  kExitBadCommandLine = 2,  // an unknown option, a missing value, a malformed argument
};

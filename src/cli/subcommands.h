// The subcommands beside the station: a table of {name, summary, usage, run}, the dispatch of
// a command line to one of them, --help for each and --version. `orblink` alone or with "/BW"
// first is the station itself and never comes here.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/command_io.h"

struct Subcommand {
  const char* name;
  const char* summary;  // one line for the program's --help
  const char* usage;    // the command's --help: its usage line(s), then its options
  // Runs with the arguments after the command's name (read with ParseArguments,
  // cli/arguments.h); returns an ExitCode. --help never reaches it.
  int (*run)(const std::vector<std::string>& arguments, CommandIo& io);
};

// The program's subcommands, in the order --help lists them: the one place to add one.
std::span<const Subcommand> Subcommands();

// True when the command line starts the station: no argument, or "/BW" (any letter case)
// first.
bool StartsStation(const std::vector<std::string>& arguments);
// Runs the subcommand of `table` named by the first argument, or --help or --version.
int RunCommandLine(const std::vector<std::string>& arguments, std::span<const Subcommand> table,
                   CommandIo& io);

// "orblink NAME: message" on standard error; the result is the exit code.
int UserError(CommandIo& io, const std::string& command, const std::string& message);
int BadCommandLine(CommandIo& io, const std::string& command, const std::string& message);

/*
 * Takes the command line apart and hands it to one row of the subcommand table. RunCommandLine
 * answers --help and --version itself, looks the first argument up in the table, prints the
 * command's usage if --help is asked for, and otherwise calls its run function with the remaining
 * arguments. UserError and BadCommandLine print one message to the error stream and return the
 * exit code, so a caller can report and return in one statement.
 */
#include "cli/subcommands.h"

#include <algorithm>

#include "screen/text.h"

namespace {

constexpr char kProgram[] = "orblink";

void ShowProgramHelp(std::span<const Subcommand> table, std::ostream& out) {
  out << "usage: orblink [/BW]\n"
         "       orblink COMMAND [OPTION...] [ARGUMENT...]\n"
         "       orblink --help | --version\n"
         "\n"
         "Without a command, orblink is the ground station: it reads ORBLINK.CNF in the\n"
         "current folder, the station folder, keeps its files there and drives the TNC\n"
         "the configuration names (/BW: monochrome colours).\n"
         "\n"
         "Commands, run in the station folder:\n";
  size_t width = 0;
  // The longest name sets the column, so PadOrCut pads and never cuts: "show" gets three spaces
  // beside "compose".
  for (const Subcommand& command : table) width = std::max(width, std::string(command.name).size());
  for (const Subcommand& command : table) {
    out << "  " << PadOrCut(command.name, width) << "  " << command.summary << "\n";
  }
  out << "\n'orblink COMMAND --help' describes a command and its options.\n";
}

void ShowCommandHelp(const Subcommand& command, std::ostream& out) {
  out << command.usage;
  // Added here, so a command's usage text need not list it.
  out << "  --help            this text\n";
}

const Subcommand* FindSubcommand(std::span<const Subcommand> table, const std::string& name) {
  for (const Subcommand& command : table) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// "orblink", or "orblink compose" for a command: what the user typed to run it.
std::string CommandLineName(const std::string& command) {
  return command.empty() ? kProgram : std::string(kProgram) + " " + command;
}

// --help anywhere among the options asks for the command's help, whatever else is there.
bool AsksForHelp(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // After "--" the arguments are operands, so a later --help may be a file's name.
    if (argument == "--") return false;
    if (argument == "--help") return true;
  }
  return false;
}

}  // namespace

bool StartsStation(const std::vector<std::string>& arguments) {
  // Only the first argument counts, in either letter case.
  return arguments.empty() || UpperCase(arguments[0]) == "/BW";
}

int RunCommandLine(const std::vector<std::string>& arguments, std::span<const Subcommand> table,
                   CommandIo& io) {
  const std::string first = arguments.empty() ? "" : arguments[0];
  // The guard keeps begin() + 1 from passing the end of an empty vector.
  const std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1),
                                      arguments.end());
  if (first == "--help" || first == "--version") {
    if (!rest.empty()) return BadCommandLine(io, "", first + " takes no arguments");
    if (first == "--help") {
      ShowProgramHelp(table, io.out);
    } else {
      io.out << kProgram << " " << ORBLINK_VERSION << "\n";
    }
    return kExitSuccess;
  }
  const Subcommand* command = FindSubcommand(table, first);
  if (command == nullptr) {
    return BadCommandLine(io, "", "unknown command \"" + first + "\"");
  }
  // Checked before run, so help appears even when the other arguments are wrong.
  if (AsksForHelp(rest)) {
    ShowCommandHelp(*command, io.out);
    return kExitSuccess;
  }
  return command->run(rest, io);
}

int UserError(CommandIo& io, const std::string& command, const std::string& message) {
  io.err << CommandLineName(command) << ": " << message << "\n";
  return kExitUserError;
}

int BadCommandLine(CommandIo& io, const std::string& command, const std::string& message) {
  io.err << CommandLineName(command) << ": " << message << " (see " << CommandLineName(command)
         << " --help)\n";
  return kExitBadCommandLine;
}

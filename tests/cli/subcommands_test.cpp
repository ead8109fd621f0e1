/*
 * Runs the command-line dispatcher over string streams with a private table of two commands, so
 * that the exit code, both outputs and the command's own action are checked together for each
 * argument list. The commands share one vector of recorded runs, which the test loop must empty
 * before each case. The help layout test uses the program's real command table instead, and the
 * last test covers which argument lists start the station.
 */
#include "cli/subcommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/arguments.h"

namespace {

// A table of two commands that record how they were run.
std::vector<std::string> gRuns;

// A null second member makes loud an option without a value. The string beside to names its value
// in messages: "--to" alone gives "--to needs a value (CALL)".
constexpr OptionSpec kEchoOptions[] = {{"loud", nullptr}, {"to", "CALL"}};

// The run is recorded only after the options have parsed, so an empty gRuns proves that a bad line
// stopped before the command acted. Options are written in a fixed order, not the typed one.
int RunEcho(const std::vector<std::string>& line, CommandIo& io) {
  ParsedArguments arguments;
  std::string error;
  if (!ParseArguments(line, kEchoOptions, arguments, error)) {
    return BadCommandLine(io, "echo", error);
  }
  std::string run = "echo";
  if (arguments.Has("loud")) run += " loud";
  if (arguments.Has("to")) run += " to=" + arguments.Value("to");
  for (const std::string& p : arguments.positional) run += " " + p;
  gRuns.push_back(run);
  io.out << run << "\n";
  return kExitSuccess;
}

int RunFail(const std::vector<std::string>&, CommandIo& io) {
  gRuns.push_back("fail");
  return UserError(io, "fail", "it did not work");
}

const Subcommand kTable[] = {
    {"echo", "says what it got", "usage: orblink echo [--loud] [--to CALL] [WORD...]\n", RunEcho},
    {"fail", "always fails", "usage: orblink fail\n", RunFail},
};

struct LineCase {
  std::vector<std::string> arguments;
  int code;
  const char* out;  // a part of standard output ("" for none at all)
  const char* err;  // a part of standard error ("" for none at all)
  const char* run;  // the run recorded, or "" for none
};

// Beyond plain dispatch the cases fix some precedence rules: "--" turns a following "--help" into
// an ordinary word, a command's "--help" wins even after an unknown option, and command names are
// case sensitive.
TEST(RunCommandLine, DispatchesHelpsAndGivesTheExitCodes) {
  const LineCase cases[] = {
      {{"echo", "--to", "G0ABC", "hi"}, kExitSuccess, "echo to=G0ABC hi", "", "echo to=G0ABC hi"},
      {{"echo", "--loud", "--", "--help"},
       kExitSuccess,
       "echo loud --help",
       "",
       "echo loud --help"},
      {{"fail"}, kExitUserError, "", "orblink fail: it did not work\n", "fail"},
      {{"echo", "--bogus"},
       kExitBadCommandLine,
       "",
       "orblink echo: unknown option --bogus (see orblink echo --help)\n",
       ""},
      {{"echo", "--to"}, kExitBadCommandLine, "", "--to needs a value (CALL)", ""},
      {{"nothing"},
       kExitBadCommandLine,
       "",
       "orblink: unknown command \"nothing\" (see orblink --help)\n",
       ""},
      {{"ECHO"}, kExitBadCommandLine, "", "unknown command \"ECHO\"", ""},
      {{"--help"}, kExitSuccess, "  echo  says what it got\n  fail  always fails\n", "", ""},
      {{"--help", "x"}, kExitBadCommandLine, "", "--help takes no arguments", ""},
      {{"--version"}, kExitSuccess, "orblink " ORBLINK_VERSION "\n", "", ""},
      {{"--bogus"}, kExitBadCommandLine, "", "unknown command \"--bogus\"", ""},
      {{"echo", "--help"}, kExitSuccess, "usage: orblink echo [--loud]", "", ""},
      {{"echo", "--bogus", "--help"}, kExitSuccess, "  --help ", "", ""},
      {{"fail", "--help"}, kExitSuccess, "usage: orblink fail\n", "", ""},
  };
  for (const LineCase& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    // The vector is global, and gRuns[0] below would otherwise still be the run of an earlier
    // case.
    gRuns.clear();
    std::istringstream in;
    std::ostringstream out, err;
    CommandIo io{in, out, err};
    EXPECT_EQ(RunCommandLine(c.arguments, kTable, io), c.code);
    if (std::string(c.out).empty()) {
      EXPECT_EQ(out.str(), "");
    } else {
      EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    }
    const std::string errors = err.str();
    if (std::string(c.err).empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(c.err), std::string::npos) << errors;
      // Exactly one newline means that an error is a single line, with no usage text after it.
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line";
    }
    EXPECT_EQ(gRuns.empty() ? "" : gRuns[0], c.run);
  }
}

// The program's help and every command's fit an 80-column terminal, and a command's options
// are described from one column, --help among them.
TEST(RunCommandLine, EveryHelpFitsEightyColumnsWithItsOptionsInOneColumn) {
  std::vector<std::vector<std::string>> lines = {{"--help"}};
  for (const Subcommand& command : Subcommands()) lines.push_back({command.name, "--help"});
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line[0]);
    std::istringstream in;
    std::ostringstream out, err;
    CommandIo io{in, out, err};
    ASSERT_EQ(RunCommandLine(line, Subcommands(), io), kExitSuccess);
    std::istringstream help(out.str());
    for (std::string text; std::getline(help, text);) {
      // getline has already removed the newline, so 79 counts visible characters alone.
      EXPECT_LE(text.size(), 79u) << text;
      if (!text.starts_with("  --")) continue;
      constexpr size_t kColumn = 20;
      // The search starts at index 2, past the indent, and the first double space ends the
      // option's name; the single space in "--to CALL" is passed over. The description must then
      // begin at index 20, the 21st column. A line without such a gap gives npos and fails.
      EXPECT_EQ(text.find_first_not_of(' ', text.find("  ", 2)), kColumn) << text;
    }
  }
}

// Only the first argument decides: "/bw" in either case may be followed by others, but "/BW" in
// second place does not count.
TEST(StartsStation, OnlyNoArgumentOrMonochromeFirstStartsTheStation) {
  EXPECT_TRUE(StartsStation({}));
  EXPECT_TRUE(StartsStation({"/BW"}));
  EXPECT_TRUE(StartsStation({"/bw", "compose"}));
  EXPECT_FALSE(StartsStation({"compose", "/BW"}));
  EXPECT_FALSE(StartsStation({"/X"}));
  EXPECT_FALSE(StartsStation({"--help"}));
}

}  // namespace

/*
 * Runs ParseArguments and ParseDecimal over tables of inputs, each row carrying the result
 * expected of it. A failure names its row through the trace or the message after the check. One
 * option table serves all the ParseArguments rows, so they can be read against its three entries
 * alone.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace {

// "to" may be repeated and gathers its values in order; "title" takes one value and "gzip", with a
// null value name, takes none.
constexpr OptionSpec kOptions[] = {
    {"to", "CALL", true},
    {"title", "TEXT"},
    {"gzip", nullptr},
};

struct ParseCase {
  std::vector<std::string> arguments;
  const char* error;  // empty when the line parses
  std::map<std::string, std::vector<std::string>> options;
  std::vector<std::string> positional;
};

TEST(ParseArguments, TakesLongOptionsFlagsAndOtherArgumentsAndRefusesTheRest) {
  const ParseCase cases[] = {
      {{}, "", {}, {}},
      {{"FILE"}, "", {}, {"FILE"}},
      {{"--to", "G0ABC", "FILE"}, "", {{"to", {"G0ABC"}}}, {"FILE"}},
      {{"--to=G0ABC", "--to", "N0CALL"}, "", {{"to", {"G0ABC", "N0CALL"}}}, {}},
      {{"--title="}, "", {{"title", {""}}}, {}},
      {{"--title", "a=b"}, "", {{"title", {"a=b"}}}, {}},
      {{"--title", "--gzip"}, "", {{"title", {"--gzip"}}}, {}},  // a value is the next argument
      {{"--gzip", "-"}, "", {{"gzip", {""}}}, {"-"}},            // "-" is standard input
      {{"--", "--gzip", "-x"}, "", {}, {"--gzip", "-x"}},
      {{"A", "--gzip", "B"}, "", {{"gzip", {""}}}, {"A", "B"}},
      {{"--bogus"}, "unknown option --bogus", {}, {}},
      {{"--bogus=1"}, "unknown option --bogus", {}, {}},
      {{"-t"}, "unknown option -t", {}, {}},
      {{"--title"}, "--title needs a value (TEXT)", {}, {}},
      {{"--gzip=yes"}, "--gzip takes no value", {}, {}},
      {{"--title", "a", "--title", "b"}, "--title is given more than once", {}, {}},
      {{"--gzip", "--gzip"}, "--gzip is given more than once", {}, {}},
  };
  for (const ParseCase& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    ParsedArguments parsed;
    std::string error;
    const bool ok = ParseArguments(c.arguments, kOptions, parsed, error);
    EXPECT_EQ(ok, std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
    // After a refusal the contents of parsed are left unchecked; the error text is what counts.
    if (!ok) continue;
    EXPECT_EQ(parsed.options, c.options);
    EXPECT_EQ(parsed.positional, c.positional);
  }
}

// Both ends belong to the range: 255 passes and 256 does not. 99999999999 is too large even for 32
// bits, and leading zeros are allowed, so "007" gives 7.
TEST(ParseDecimal, AcceptsDigitsWithinTheRangeOnly) {
  const struct {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0", true, 0},     {"255", true, 255}, {"256", false, 0},
      {"", false, 0},     {"-1", false, 0},   {"+1", false, 0},
      {"0x10", false, 0}, {"1 ", false, 0},   {"99999999999", false, 0},
      {"007", true, 7},
  };
  for (const auto& c : cases) {
    // A start value that no row expects, so a parser that returns true without storing is caught.
    uint32_t value = 12345;
    EXPECT_EQ(ParseDecimal(c.text, 0, 255, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace

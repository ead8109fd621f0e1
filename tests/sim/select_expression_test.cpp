// The server's select expressions and destination patterns.
#include "sim/select_expression.h"

#include <gtest/gtest.h>

#include "sim_harness.h"

namespace {

// A header reduced to what the expressions look at: number, upload time (0x12) and destination
// (0x14). An empty destination leaves the item out altogether, which is a different case from an
// item with an empty value.
std::vector<PacsatItem> Header(const std::string& destination, uint32_t uploadTime) {
  std::vector<PacsatItem> items = {{0x01, LittleEndian(0x123, 4)},
                                   {0x12, LittleEndian(uploadTime, 4)}};
  if (!destination.empty()) items.push_back({0x14, destination});
  return items;
}

struct SelectCase {
  const char* name;
  std::string expression;
  std::string destination;
  uint32_t uploadTime;
  bool matches;
};

TEST(SelectExpression, KindsOfTheStation) {
  const uint32_t stamp = 0x2A3B4C5D;
  // The destination rows mostly use stamp + 5, so that the time term holds and the pattern
  // decides. The time comparison is strict and unsigned: 0x80000000 is later than 0x7FFFFFFF,
  // though as a signed number it would be negative.
  const SelectCase cases[] = {
      {"all: later", SelectAll(stamp), "W1AW", stamp + 1, true},
      {"all: same time is not later", SelectAll(stamp), "W1AW", stamp, false},
      {"all: earlier", SelectAll(stamp), "W1AW", stamp - 1, false},
      {"all: stamp 0 takes everything", SelectAll(0), "", 1, true},
      {"all: compares as unsigned", SelectAll(0x7FFFFFFF), "ALL", 0x80000000u, true},
      {"bulletin: ALL", SelectDestination("all*", stamp), "ALL", stamp + 5, true},
      {"bulletin: area bulletin", SelectDestination("all*", stamp), "ALLUS", stamp + 5, true},
      {"bulletin: mail", SelectDestination("all*", stamp), "N0CALL", stamp + 5, false},
      {"bulletin: too old", SelectDestination("all*", stamp), "ALL", stamp, false},
      {"bulletin: no destination item", SelectDestination("all*", stamp), "", stamp + 5, false},
      {"personal: exact", SelectDestination("*n0call*", stamp), "N0CALL", stamp + 5, true},
      {"personal: in a list", SelectDestination("*n0call*", stamp), "W1AW,N0CALL", stamp + 5, true},
      {"personal: with SSID", SelectDestination("*n0call*", stamp), "N0CALL-5", stamp + 5, true},
      {"personal: shorter call", SelectDestination("*n0call*", stamp), "N0CAL", stamp + 5, false},
      {"search: inside", SelectDestination("*ja*", stamp), "JA0CAW,JA5BLZ", stamp + 5, true},
      {"search: absent", SelectDestination("*ja*", stamp), "G8TZJ", stamp + 5, false},
  };
  for (const SelectCase& c : cases) {
    std::vector<SelectStep> steps;
    ASSERT_TRUE(ParseSelectExpression(c.expression, steps)) << c.name;
    EXPECT_EQ(SelectMatches(steps, Header(c.destination, c.uploadTime)), c.matches) << c.name;
  }
}

TEST(SelectExpression, MalformedExpressionsAreRefused) {
  // A term is an operator byte, the item id with its low byte first, the length of the value and
  // the value. The explicit length of 4 is needed because the literal holds a zero byte, where a
  // plain conversion would stop. Neither this term nor the next has the closing zero byte.
  const std::string time = std::string("\x90\x12\x00\x04", 4) + LittleEndian(5, 4);
  const std::string dest = std::string("\x84\x14\x00\x04", 4) + "all*";
  // Expressions are in postfix order: a term leaves one result, AND (0x01) takes two and leaves
  // one, and exactly one must remain at the zero byte. So one term with AND has too few, and two
  // terms without it leave one too many. Lengths are checked as well: the row with length 9 has 4
  // bytes to give.
  const struct {
    const char* name;
    std::string expression;
  } cases[] = {
      {"empty", ""},
      {"no end byte", time},
      {"end only", std::string(1, '\0')},
      {"unknown operator",
       std::string("\x77\x12\x00\x04", 4) + LittleEndian(5, 4) + std::string(1, '\0')},
      {"AND with one result", time + "\x01" + std::string(1, '\0')},
      {"two results left", dest + time + std::string(1, '\0')},
      {"term cut in its head", std::string("\x90\x12", 2)},
      {"value runs past the end", std::string("\x90\x12\x00\x09", 4) + LittleEndian(5, 4)},
      {"bytes after the end", time + std::string(1, '\0') + "x"},
      {"time value of 0 bytes", std::string("\x90\x12\x00\x00", 4) + std::string(1, '\0')},
      {"time value of 5 bytes",
       std::string("\x90\x12\x00\x05", 4) + "12345" + std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    std::vector<SelectStep> steps;
    EXPECT_FALSE(ParseSelectExpression(c.expression, steps)) << c.name;
  }
}

TEST(SelectExpression, WildcardPatterns) {
  // A star stands for any run of characters, also an empty one, letter case doesn't count, and the
  // pattern must cover the whole text. Two stars in a row act as one. In "*b*b*" each b needs its
  // own letter, so "ABCB" matches and "ABC" does not.
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"*", "", true},
      {"*", "ANYTHING", true},
      {"all*", "ALL", true},
      {"all*", "ALLEU", true},
      {"all*", "XALL", false},
      {"*all", "SMALL", true},
      {"a*c", "ABBBC", true},
      {"a*c", "ABBBD", false},
      {"*b*b*", "ABCB", true},
      {"*b*b*", "ABC", false},
      {"n0call", "N0CALL", true},
      {"N0CALL", "n0call", true},
      {"n0call", "N0CALLS", false},
      {"", "", true},
      {"", "A", false},
      {"*1b*", "W1AW", false},
      {"*1A*", "K1AB", true},
      {"a**b", "AB", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
  }
}

}  // namespace

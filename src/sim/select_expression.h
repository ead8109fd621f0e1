// The server's reading of an FTL0 select expression: postfix terms over header items. A term is
// an operator byte, a 16-bit item id (low byte first), a value length and the value; 0x01 is
// the AND of the two results before it; 0x00 ends the expression.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/pacsat_header.h"

constexpr uint8_t kSelectEnd = 0x00;
constexpr uint8_t kSelectAnd = 0x01;
constexpr uint8_t kSelectLaterThan = 0x90;  // the item's number is greater than the value
constexpr uint8_t kSelectMatches = 0x84;    // the item's text matches the pattern

struct SelectStep {
  uint8_t op = 0;
  uint16_t item = 0;
  std::string value;
};

// Checks the whole expression (every term complete, operators known, each AND with two
// results before it, exactly one result at the end, nothing after the end) and returns its
// steps without the end.
[[nodiscard]] bool ParseSelectExpression(const std::string& expression,
                                         std::vector<SelectStep>& steps);
// A header whose items satisfy the parsed expression. A term on an item the header lacks is
// false.
bool SelectMatches(const std::vector<SelectStep>& steps, const std::vector<PacsatItem>& items);
// "*" stands for any run of characters, also none; letters compare without regard to case.
bool WildcardMatch(const std::string& pattern, const std::string& text);

/*
 * Checks the text helpers: number formatting and parsing, trimming, callsign cutting, letter case
 * and fixed-width fields. Most tests feed literal inputs straight to one function, several of them
 * through a table whose failing row is named in the message. No fixture or shared state is
 * involved, so the tests can run in any order.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The flag selects whether leading zeros are dropped: 0x1A2 gives "0001A2" or "1A2". Zero is the
// exception, a single "0" in both forms rather than six digits.
TEST(HexText, SixDigitsWithOrWithoutLeadingZeros) {
  struct Case {
    uint32_t value;
    const char* padded;
    const char* dropped;
  };
  const Case cases[] = {
      {42, "00002A", "2A"},
      {0xFFFFFF, "FFFFFF", "FFFFFF"},
      {0, "0", "0"},
      {1, "000001", "1"},
      {0x1A2, "0001A2", "1A2"},
      {0xABCDEF, "ABCDEF", "ABCDEF"},
      // Past six digits every digit is kept, so names made from file numbers stay unique.
      {0x1000000, "1000000", "1000000"},
      {0xFFFFFFFF, "FFFFFFFF", "FFFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexText(c.value, false), c.padded) << c.value;
    EXPECT_EQ(HexText(c.value, true), c.dropped) << c.value;
  }
}

TEST(DecimalText, SignAndNoPadding) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(1234), "1234");
  EXPECT_EQ(DecimalText(-7), "-7");
  EXPECT_EQ(DecimalText(INT32_MAX), "2147483647");
  // The lowest value has no positive counterpart in 32 bits, so formatting by negating first would
  // overflow.
  EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
}

TEST(TrimBlanks, RemovesCrLfAndSpacesAtBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"  PACSAT  11\r\n", "PACSAT  11"},
      {"   ", ""},
      {"\r\n", ""},
      {"", ""},
      {"\tvalue\t", "\tvalue\t"},  // tabs are not blanks here
      {"\n a \r", "a"},
  };
  for (const Case& c : cases) {
    // TrimBlanks edits its argument in place, hence a fresh copy for each case.
    ShortString text = c.in;
    TrimBlanks(text);
    EXPECT_EQ(text, c.out) << '"' << c.in << '"';
  }
}

TEST(RemoveSpaces, EverySpaceWherever) {
  EXPECT_EQ(RemoveSpaces("   "), "");
  EXPECT_EQ(RemoveSpaces(" my file .txt "), "myfile.txt");
  EXPECT_EQ(RemoveSpaces("a\tb"), "a\tb");
}

// A hyphen, comma or space ends the name, and so does the sixth character, whichever comes first:
// "ABCDEFG-1" is cut to "ABCDEF" before its hyphen is reached. A separator at the very start
// leaves an empty name.
TEST(BaseCallsign, UpToTheFirstSeparatorAndSixCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"UO22A-12", "UO22A"},
      {"ABCDEFGH", "ABCDEF"},
      {"PACSAT-12", "PACSAT"},
      {"AB,CD", "AB"},
      {"AB CD", "AB"},
      {"-12", ""},
      {"", ""},
      {" X", ""},
      {"ABCDEFG-1", "ABCDEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(BaseCallsign(c.in), c.out) << c.in;
}

TEST(LetterCase, OnlyTheAsciiLettersChange) {
  // The punctuation marks sit right beside the letter ranges in ASCII, and 0xC1 and 0xE1 are "A"
  // and "a" with the top bit set, so a range test that is off by one or masks that bit shows up
  // here.
  const ShortString mixed = "Ab-9z\x80\xC1\xE1[`{@";
  EXPECT_EQ(UpperCase(mixed), "AB-9Z\x80\xC1\xE1[`{@");
  EXPECT_EQ(LowerCase(mixed), "ab-9z\x80\xC1\xE1[`{@");
  EXPECT_EQ(UpperCase("xy1z-12"), "XY1Z-12");
}

TEST(PadOrCut, ExactWidth) {
  EXPECT_EQ(PadOrCut("AB", 5), "AB   ");
  EXPECT_EQ(PadOrCut("ABCDEFG", 5), "ABCDE");
  EXPECT_EQ(PadOrCut("ABCDE", 5), "ABCDE");
  EXPECT_EQ(PadOrCut("", 3), "   ");
  EXPECT_EQ(PadOrCut("AB", 0), "");
}

// Leading spaces are accepted, trailing ones are not. Decimal input must fit a signed 32-bit
// value, while hexadecimal may use all 32 bits and wraps to negative, so "$FFFFFFFF" is -1.
TEST(ParseNumber, DecimalAndDollarHexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"$3F8", true, 0x3F8},
      {"$3f8", true, 0x3F8},
      {"-12", true, -12},
      {"+7", true, 7},
      {" 5", true, 5},
      {"  0042", true, 42},
      {"5 ", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"12x", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
      {"- 5", false, 0},
      {"99999999999", false, 0},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"-$10", true, -16},
      {"$G", false, 0},
  };
  for (const Case& c : cases) {
    // The 99 shows that a failed parse overwrites the output with 0 instead of leaving the
    // caller's value.
    int32_t value = 99;
    EXPECT_EQ(ParseNumber(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

}  // namespace

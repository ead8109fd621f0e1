/*
 * Checks how raw bytes are made printable and how text is told from binary data. Each row of the
 * table goes through both conversions, which differ only on tabs and line ends: VisibleText keeps
 * tabs and turns CR LF, CR or LF into one newline, while VisibleLine marks each of those bytes.
 */
#include "cli/visible_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(VisibleText, ControlCharactersBecomeMarksAndWellFormedUtf8Stays) {
  const struct {
    std::string bytes;
    const char* text;
    const char* line;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a\r\nb\rc\nd", "a\nb\nc\nd", "a^M^Jb^Mc^Jd"},
      {"tab\there", "tab\there", "tab^Ihere"},
      {"\x1b[31mred", "^[[31mred", "^[[31mred"},
      {"bell\x07 nul\x00 del\x7f"s, "bell^G nul^@ del^?", "bell^G nul^@ del^?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0"},
      {"csi \x9b"
       "2J",
       "csi \\x9B2J", "csi \\x9B2J"},  // an 8-bit CSI byte
      {"c1 \xc2\x9b"
       "2J",
       "c1 \\xC2\\x9B2J", "c1 \\xC2\\x9B2J"},  // U+009B in UTF-8
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80", "surrogate \\xED\\xA0\\x80"},
      {"cut \xe2\x82", "cut \\xE2\\x82", "cut \\xE2\\x82"},
      {"cp437 \x82t\x82", "cp437 \\x82t\\x82", "cp437 \\x82t\\x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(VisibleLine(c.bytes), c.line) << c.bytes;
  }
}

// One NUL is enough to refuse the data, while other controls are weighed against the length.
TEST(LooksLikeText, TextHasNoNulAndFewOtherControls) {
  EXPECT_TRUE(LooksLikeText(""));
  EXPECT_TRUE(LooksLikeText("Lines\r\nwith tabs\tand a form feed\f\x1a"));
  EXPECT_TRUE(LooksLikeText("one escape \x1b[1m in a longer line of text"));
  // Without the s suffix the literal would end at its NUL and only "a" would be tested.
  EXPECT_FALSE(LooksLikeText("a\0b"s));
  EXPECT_FALSE(LooksLikeText("\x01\x02\x03\x04 mostly control"));
}

}  // namespace

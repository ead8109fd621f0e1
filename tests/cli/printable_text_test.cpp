#include "cli/printable_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(PrintableText, HeaderTextsAsTheScreensGlyphsBodiesAsTheirUtf8) {
  const struct {
    std::string bytes;
    const char* header;  // PrintableText
    const char* body;    // PrintableBody
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a\r\nb\rc\nd", "a♪◙b♪c◙d", "a\nb\nc\nd"},
      {"tab\there", "tab○here", "tab\there"},
      {"\x1b[31mred", "←[31mred", "←[31mred"},
      {"bell\x07 nul\x00 del\x7f"s, "bell• nul  del⌂", "bell• nul  del⌂"},
      // A modern ground station's UTF-8: a body reads as it; a header text keeps one glyph a
      // byte, as the station's screen shows it.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0", "caf├⌐ Γé¼ ≡ƒ¢░", "café € 🛰"},
      {"nbsp\xc2\xa0.", "nbsp┬á.", "nbsp\xc2\xa0."},  // U+00A0, the first past the C1 controls
      // A DOS station's code page 437 text.
      {"caf\x82 \xb0\xb1\xb2", "café ░▒▓", "café ░▒▓"},
      // C1 controls, as a byte (an 8-bit CSI) and in UTF-8 (U+009B), and malformed UTF-8.
      {"csi \x9b"
       "2J",
       "csi ¢2J", "csi ¢2J"},
      {"c1 \xc2\x9b"
       "2J",
       "c1 ┬¢2J", "c1 ┬¢2J"},
      {"overlong \xc0\xaf", "overlong └»", "overlong └»"},
      {"surrogate \xed\xa0\x80", "surrogate φáÇ", "surrogate φáÇ"},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF ⌠ÉÇÇ", "past U+10FFFF ⌠ÉÇÇ"},
      {"cut \xe2\x82", "cut Γé", "cut Γé"},
      {"cut \xe2\x82\r\n", "cut Γé♪◙", "cut Γé\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableText(c.bytes), c.header) << c.bytes;
    EXPECT_EQ(PrintableBody(c.bytes), c.body) << c.bytes;
  }
}

// The code points of well-formed UTF-8, or false; written apart from the code under test.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& codes) {
  codes.clear();
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
    if (at + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(text[at + i]);
      if (next >> 6 != 2) return false;
      code = code << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    codes.push_back(code);
    at += length;
  }
  return true;
}

bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Every one- and two-byte text: well-formed UTF-8 out, no control character but a body's
// line ends and tabs, and one glyph for each byte of a header text (the columns of `list`).
TEST(PrintableText, NoByteOrPairOfBytesGivesAControlOrMalformedUtf8) {
  std::vector<char32_t> codes;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second >= 0) bytes += static_cast<char>(second);
      SCOPED_TRACE(testing::Message() << first << " " << second);
      ASSERT_TRUE(DecodeUtf8(PrintableText(bytes), codes));
      EXPECT_EQ(codes.size(), bytes.size());
      for (char32_t code : codes) EXPECT_FALSE(IsControl(code)) << uint32_t{code};
      ASSERT_TRUE(DecodeUtf8(PrintableBody(bytes), codes));
      for (char32_t code : codes) {
        EXPECT_TRUE(!IsControl(code) || code == U'\n' || code == U'\t') << uint32_t{code};
      }
    }
  }
}

TEST(LooksLikeText, TextHasNoNulAndFewOtherControls) {
  EXPECT_TRUE(LooksLikeText(""));
  EXPECT_TRUE(LooksLikeText("Lines\r\nwith tabs\tand a form feed\f\x1a"));
  EXPECT_TRUE(LooksLikeText("one escape \x1b[1m in a longer line of text"));
  EXPECT_FALSE(LooksLikeText("a\0b"s));
  EXPECT_FALSE(LooksLikeText("\x01\x02\x03\x04 mostly control"));
}

}  // namespace

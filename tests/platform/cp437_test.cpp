#include "platform/linux/cp437.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/video_text.h"
#include "platform/video.h"

namespace {

// Decodes UTF-8 text into code points.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> result;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < length; ++k) value = value << 6 | (text[i + k] & 0x3F);
    result.push_back(value);
    i += length;
  }
  return result;
}

// The whole code page as the PC shows it, sixteen characters a row, typed as the glyphs.
const char* const kRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

TEST(Cp437, EveryCodeShowsItsGlyph) {
  for (int row = 0; row < 16; ++row) {
    std::vector<char32_t> expected = CodePoints(kRows[row]);
    ASSERT_EQ(expected.size(), 16u) << "row " << row;
    for (int i = 0; i < 16; ++i) {
      int code = row * 16 + i;
      EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(static_cast<uint8_t>(code))),
                static_cast<uint32_t>(expected[i]))
          << "code 0x" << std::hex << code;
    }
  }
}

// Debian's console-data lists each code with the Unicode values that show it; where it lists
// several, ours must be one of them. Code 0 is shown as a space here, not as NUL.
TEST(Cp437, AgreesWithTheConsoleFontMap) {
  const char* path = "/usr/share/consoletrans/cp437.sfm.gz";
  FILE* probe = fopen(path, "r");
  if (probe == nullptr) GTEST_SKIP() << path << " is not installed";
  fclose(probe);
  FILE* map = popen((std::string("gzip -dc ") + path).c_str(), "r");
  ASSERT_NE(map, nullptr);
  char line[256];
  int checked = 0;
  while (fgets(line, sizeof line, map) != nullptr) {
    if (line[0] != '0') continue;
    std::istringstream fields(line);
    std::string code;
    fields >> code;
    int byte = std::stoi(code, nullptr, 16);
    if (byte == 0) continue;
    std::vector<uint32_t> listed;
    std::string value;
    while (fields >> value)
      listed.push_back(static_cast<uint32_t>(std::stoul(value.substr(2), nullptr, 16)));
    uint32_t ours = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_NE(std::find(listed.begin(), listed.end(), ours), listed.end())
        << "code 0x" << std::hex << byte << " shows U+" << ours;
    ++checked;
  }
  pclose(map);
  EXPECT_EQ(checked, 255);
}

TEST(Cp437, TypedCharactersMapBackToTheirBytes) {
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)), back)) << code;
    EXPECT_EQ(back, code);
  }
  // The glyphs of the control codes are no key: they would arrive as control characters.
  uint8_t ignored;
  EXPECT_FALSE(UnicodeToCp437(U'☺', ignored));
  EXPECT_FALSE(UnicodeToCp437(U'⌂', ignored));
  EXPECT_FALSE(UnicodeToCp437(U'€', ignored));
}

TEST(VideoText, KeepsTheRowsBetweenTheFirstAndLastNonBlankOne) {
  ResetVideoMemory();
  const char* top = "\xDA\xC4\xBF Bye";
  for (size_t i = 0; i < std::strlen(top); ++i)
    VideoCell(10 + static_cast<int>(i), 3).character = static_cast<uint8_t>(top[i]);
  VideoCell(1, 5).character = 0x00;  // blank
  VideoCell(2, 6).character = 0x01;
  VideoCell(80, 6).character = 0xFF;  // no-break space: not a blank
  std::string expected =
      std::string(9, ' ') + "┌─┐ Bye\n\n\n ☺" + std::string(77, ' ') + "\u00A0\n";
  EXPECT_EQ(VideoAsText(), expected);
  ResetVideoMemory();
  EXPECT_EQ(VideoAsText(), "");
}

}  // namespace

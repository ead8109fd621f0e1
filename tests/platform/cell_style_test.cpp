/*
 * Checks how PC text attributes become curses styles in the eight-colour, sixteen-colour and
 * monochrome modes. Two tests compare tables of chosen attributes with the expected style, while
 * the one between them runs through every attribute without the blink bit to check the numbering
 * of the colour pairs. The colour tests also turn pair numbers back into colours, so StyleOf and
 * PairColours have to agree.
 */
#include "platform/linux/cell_style.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Curses colour numbers.
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kCyan = 6, kWhite = 7;

// One attribute in one mode with the style expected. `8 +` marks a bright colour, which exists
// only with sixteen colours; with eight, `bold` stands for it.
struct ColourCase {
  TextAttribute attribute;
  ColourMode mode;
  int foreground, background;
  bool bold, blink;
};

// The PC and curses swap the bits for red and blue: in 0x4A the background 4 is curses red, 1, and
// the foreground 0xA is 8 + green. Bit 7 is blink and not part of the background, as 0x8E shows.
TEST(CellStyle, ColoursFollowThePcPalette) {
  const ColourCase cases[] = {
      {0x07, ColourMode::kSixteen, kWhite, kBlack, false, false},
      {0x1F, ColourMode::kSixteen, 8 + kWhite, kBlue, false, false},
      {0x1F, ColourMode::kEight, kWhite, kBlue, true, false},
      {0x70, ColourMode::kSixteen, kBlack, kWhite, false, false},
      {0x8E, ColourMode::kSixteen, 8 + kYellow, kBlack, false, true},  // blinking yellow
      {0x8E, ColourMode::kEight, kYellow, kBlack, true, true},
      {0x06, ColourMode::kEight, kYellow, kBlack, false, false},  // brown
      {0x4A, ColourMode::kSixteen, 8 + kGreen, kRed, false, false},
      {0x3C, ColourMode::kSixteen, 8 + kRed, kCyan, false, false},
      {0x08, ColourMode::kSixteen, 8 + kBlack, kBlack, false, false},  // dark grey
      {0x71, ColourMode::kEight, kBlue, kWhite, false, false},
  };
  for (const ColourCase& c : cases) {
    CellStyle style = StyleOf(c.attribute, c.mode);
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attribute));
    EXPECT_EQ(style.foreground, c.foreground);
    EXPECT_EQ(style.background, c.background);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.blink, c.blink);
    EXPECT_FALSE(style.reverse);
    int foreground, background;
    // The pair number alone must lead back to both colours.
    PairColours(c.mode, style.pair, foreground, background);
    EXPECT_EQ(foreground, style.foreground);
    EXPECT_EQ(background, style.background);
  }
}

TEST(CellStyle, PairsAreDistinctAndTheUsualAttributeIsTheDefaultPair) {
  for (ColourMode mode : {ColourMode::kEight, ColourMode::kSixteen}) {
    std::set<int> pairs;
    std::set<std::pair<int, int>> colours;
    // Stops before 0x80 because blink does not choose a pair; 0x87 is checked against 0x07 below.
    for (int attribute = 0; attribute < 0x80; ++attribute) {
      CellStyle style = StyleOf(static_cast<TextAttribute>(attribute), mode);
      EXPECT_GE(style.pair, 0);
      EXPECT_LT(style.pair, PairCount(mode));
      pairs.insert(style.pair);
      colours.insert({style.foreground, style.background});
    }
    // Every pair is used. With eight colours the 128 attributes share 64 pairs, as intensity
    // becomes bold; with sixteen each has its own.
    EXPECT_EQ(static_cast<int>(pairs.size()), PairCount(mode));
    EXPECT_EQ(pairs.size(), colours.size());
    EXPECT_EQ(StyleOf(0x07, mode).pair, 0);
    EXPECT_EQ(StyleOf(0x87, mode).pair, 0);
  }
  EXPECT_EQ(PairCount(ColourMode::kEight), 64);
  EXPECT_EQ(PairCount(ColourMode::kSixteen), 128);
}

TEST(CellStyle, MonochromeUsesTheMonochromeAdaptersAttributes) {
  // 0x09 is the underline of 0x01 with intensity, 0xF0 the reverse of 0x70 with blink.
  struct Case {
    TextAttribute attribute;
    bool reverse, bold, underline, blink, invisible;
  } cases[] = {
      {0x07, false, false, false, false, false}, {0x0F, false, true, false, false, false},
      {0x70, true, false, false, false, false},  {0xF0, true, false, false, true, false},
      {0x01, false, false, true, false, false},  {0x09, false, true, true, false, false},
      {0x87, false, false, false, true, false},  {0x00, false, false, false, false, true},
      {0x1F, false, true, false, false, false},  // a colour attribute: only its intensity shows
  };
  for (const Case& c : cases) {
    CellStyle style = StyleOf(c.attribute, ColourMode::kMonochrome);
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attribute));
    // Monochrome leaves everything to the other style flags, so the pair stays the default one.
    EXPECT_EQ(style.pair, 0);
    EXPECT_EQ(style.reverse, c.reverse);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.underline, c.underline);
    EXPECT_EQ(style.blink, c.blink);
    EXPECT_EQ(style.invisible, c.invisible);
  }
}

}  // namespace

/*
 * Shows the splash and exit screens under a virtual clock and keyboard and compares them with
 * texts unscrambled at run time. ShowSplashScreen clears its window before it returns, so a
 * watcher registered with the clock copies video memory during the wait, and the layout is checked
 * on that copy. The exit screen stays up and is read directly. The last test searches the program
 * files for plain copies of the texts.
 */
#include "shell/splash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/toolkit_fixture.h"
#include "shell/scrambled_text.h"

namespace {

// Keeps a copy of the screen the first time virtual time has moved, i.e. during the wait.
class ScreenWatcher : public Actor {
 public:
  // Asks for no event of its own, so the watcher does not change the steps of time it observes.
  uint64_t NextEventMs() override { return kNever; }
  void RunUntil(uint64_t nowMs) override {
    // Only the first copy counts; a later one could replace it with the cleared screen.
    if (!taken && nowMs >= 1) {
      screen = gVideo;
      taken = true;
    }
  }
  bool taken = false;
  VideoMemory screen;

  // Columns and rows count from 1, the cells from 0: column 34 of row 2 is cells[1][33].
  std::string Text(int column, int row, size_t length) const {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      text += static_cast<char>(screen.cells[row - 1][column - 1 + static_cast<int>(i)].character);
    }
    return text;
  }
  TextAttribute Attribute(int column, int row) const {
    return screen.cells[row - 1][column - 1].attribute;
  }
};

class SplashTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    clock.AddActor(&watcher);
  }
  // The clock was given a pointer to a member of this fixture, so the watcher is taken off before
  // anything is torn down.
  void TearDown() override {
    clock.RemoveActor(&watcher);
    ToolkitFixture::TearDown();
  }

  // Every plain text of both screens, made here at run time from the scrambled forms.
  static std::vector<std::string> PlainTexts() {
    std::vector<std::string> texts;
    for (int i = 1; i <= kSplashTextCount; ++i) {
      texts.push_back(UnscrambleText(ScrambledSplashText(i)));
    }
    for (int i = 1; i <= kExitTextCount; ++i) texts.push_back(UnscrambleText(ScrambledExitText(i)));
    texts.push_back(UnscrambleText(SplashLongText1()));
    texts.push_back(UnscrambleText(SplashLongText2()));
    return texts;
  }

  ScreenWatcher watcher;
};

// Halving turns C2 into 61, an 'a'. 83 must give 41: an arithmetic shift of a signed char would
// copy the sign bit and give C1. 01 becomes a NUL, so the expected string needs an explicit
// length.
TEST(UnscrambleText, ShiftsEveryCodeRightByOne) {
  EXPECT_EQ(UnscrambleText(""), "");
  EXPECT_EQ(UnscrambleText("\xC2\xC4\xC6"), "abc");
  EXPECT_EQ(UnscrambleText("\x83\x01"), std::string("\x41\x00", 2));  // logical shift
  constexpr auto scrambled = ScrambleText("Hi 73!");
  EXPECT_EQ(scrambled[0], 'H' << 1);
  EXPECT_EQ(UnscrambleText(ScrambledString(scrambled)), "Hi 73!");
}

TEST_F(SplashTest, TextsAreSevenBitAndFitTheirPlaces) {
  // A text may have lastColumn - column + 1 characters: 70 for the long texts at column 10, 39 for
  // the first exit text at column 26. One more would run into the border.
  struct Place {
    ShortString scrambled;
    int column;
    int lastColumn;  // inside the box
  };
  const Place places[] = {
      {ScrambledSplashText(1), 34, 79}, {ScrambledSplashText(2), 37, 79},
      {ScrambledSplashText(3), 27, 79}, {SplashLongText1(), 10, 79},
      {ScrambledSplashText(4), 15, 79}, {ScrambledSplashText(5), 31, 79},
      {SplashLongText2(), 10, 79},      {ScrambledSplashText(6), 30, 79},
      {ScrambledExitText(1), 26, 64},   {ScrambledExitText(2), 20, 64},
      {ScrambledExitText(3), 32, 64},
  };
  for (const Place& place : places) {
    std::string text = UnscrambleText(place.scrambled);
    EXPECT_FALSE(text.empty());
    EXPECT_LE(place.column + static_cast<int>(text.size()) - 1, place.lastColumn) << text;
    // A scrambled code is the plain one doubled, so its lowest bit is clear; a set bit would be
    // lost in unscrambling.
    for (char c : place.scrambled) EXPECT_EQ(static_cast<uint8_t>(c) & 1, 0) << text;
  }
  for (int line = 0; line < kLogoLines; ++line) {
    ShortString logo = LogoLine(line);
    // Drawn from column 3, 75 characters end at column 77, inside the box.
    ASSERT_EQ(logo.size(), 75u);
    EXPECT_NE(logo.find('\xDB'), std::string::npos);
    for (char c : logo) EXPECT_TRUE(c == ' ' || c == '\xDB');
  }
}

// The wait looks for a key every millisecond, so a key due at 2500 ends it at exactly 2500. It
// must also be consumed, or it would still be waiting for whatever reads keys next.
TEST_F(SplashTest, LayoutAndAKeyEndsTheWaitWithinAPass) {
  keyboard.PressAt(2500, 'x');
  ShowSplashScreen(SplashLongText1(), SplashLongText2());
  EXPECT_EQ(clock.NowMs(), 2500u);
  EXPECT_EQ(keyboard.keysRead, 1u);
  EXPECT_FALSE(KeyPressed());

  ASSERT_TRUE(watcher.taken);
  const VideoMemory& shown = watcher.screen;
  EXPECT_EQ(watcher.Text(1, 1, 80), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(watcher.Text(1, 24, 80), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(watcher.Text(1, 12, 2), "\xB3 ");
  EXPECT_EQ(watcher.Text(80, 12, 1), "\xB3");
  EXPECT_EQ(watcher.Text(1, 25, 80), std::string(80, ' '));  // nothing scrolled
  struct Expected {
    ShortString scrambled;
    int column, row;
  };
  const Expected texts[] = {
      {ScrambledSplashText(1), 34, 2},  {ScrambledSplashText(2), 37, 5},
      {ScrambledSplashText(3), 27, 14}, {SplashLongText1(), 10, 16},
      {ScrambledSplashText(4), 15, 18}, {ScrambledSplashText(5), 31, 19},
      {SplashLongText2(), 10, 21},      {ScrambledSplashText(6), 30, 23},
  };
  for (const Expected& e : texts) {
    std::string plain = UnscrambleText(e.scrambled);
    EXPECT_EQ(watcher.Text(e.column, e.row, plain.size()), plain) << e.row;
    EXPECT_EQ(watcher.Attribute(e.column, e.row), 0x4F);
  }
  for (int line = 0; line < kLogoLines; ++line) {
    EXPECT_EQ(watcher.Text(3, 8 + line, 75), LogoLine(line));
  }
  EXPECT_EQ(watcher.Attribute(40, 10), 0x4F);
  EXPECT_EQ(watcher.Attribute(79, 22), 0x4F);  // the interior is filled in the same colour
  EXPECT_EQ(watcher.Attribute(1, 25), 0x07);
  EXPECT_EQ(shown.cursorShape, kCursorOff);

  // Taken down: the whole window cleared in 0x07, the cursor back.
  EXPECT_EQ(ScreenRow(14), std::string(80, ' '));
  EXPECT_EQ(VideoCell(40, 14).attribute, 0x07);
  EXPECT_EQ(gVideo.cursorShape, kCursorNormal);
  EXPECT_EQ(gConsole.attribute, 0x07);
}

// An extended key such as F1 arrives as more than one code. If only the first were read,
// KeyPressed would stay true and the rest would pass for a new key.
TEST_F(SplashTest, AnExtendedKeyIsDroppedWhole) {
  keyboard.PressAt(300, keys::kF1);
  ShowSplashScreen(SplashLongText1(), SplashLongText2());
  EXPECT_EQ(clock.NowMs(), 300u);
  EXPECT_FALSE(KeyPressed());
}

// No key was read, so the end came from the count of passes: 10000 times 1 ms.
TEST_F(SplashTest, WithoutAKeyItStaysTenThousandPassesOfOneMillisecond) {
  ShowSplashScreen(SplashLongText1(), SplashLongText2());
  EXPECT_EQ(clock.NowMs(), 10000u);
  EXPECT_EQ(keyboard.keysRead, 0u);
}

TEST_F(SplashTest, MonochromeColours) {
  // Mode 7 is the PC's monochrome text mode. It is set before DetectDisplay, which has to see it
  // for the colours to become 0x70 instead of 0x4F.
  keyboard.videoMode = 7;
  DetectDisplay(false);
  keyboard.PressAt(5, 'x');
  ShowSplashScreen(SplashLongText1(), SplashLongText2());
  ASSERT_TRUE(watcher.taken);
  EXPECT_EQ(watcher.Attribute(1, 1), 0x70);
  EXPECT_EQ(watcher.Attribute(34, 2), 0x70);
  EXPECT_EQ(watcher.Attribute(30, 23), 0x70);
}

TEST_F(SplashTest, ExitScreenBox) {
  // The pattern makes any cell left uncleared stand out. The window of 22 rows shows that the exit
  // screen is not confined to the window it finds: the cursor must end on row 24.
  FillScreenPattern();
  SetConsoleWindow(1, 1, 80, 22);
  ShowExitScreen();
  EXPECT_EQ(RowText(10, 16, 65), "\xDA" + std::string(48, '\xC4') + "\xBF");
  EXPECT_EQ(RowText(16, 16, 65), "\xC0" + std::string(48, '\xC4') + "\xD9");
  EXPECT_EQ(RowText(11, 16, 17), "\xB3 ");
  EXPECT_EQ(VideoCell(16, 10).attribute, 0x4F);
  EXPECT_EQ(VideoCell(40, 15).attribute, 0x4F);
  const std::pair<int, int> places[] = {{26, 12}, {20, 13}, {32, 14}};
  for (int i = 0; i < kExitTextCount; ++i) {
    std::string plain = UnscrambleText(ScrambledExitText(i + 1));
    auto [column, row] = places[i];
    EXPECT_EQ(RowText(row, column, column + static_cast<int>(plain.size()) - 1), plain);
  }
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
  EXPECT_EQ(VideoCell(1, 1).attribute, 0x07);
  EXPECT_EQ(VideoCell(15, 12).attribute, 0x07);
  EXPECT_EQ(gVideo.cursorColumn, 1);
  EXPECT_EQ(gVideo.cursorRow, 24);
}

// The words of both screens are kept scrambled: no plain copy may be in a program file.
void ExpectNoPlainText(const std::string& binary, const std::vector<std::string>& plain,
                       const std::string& what) {
  // Nothing is ever found in an empty string, so a file that could not be read would pass the
  // search. The ASSERT leaves this helper only, not the calling test.
  ASSERT_FALSE(binary.empty()) << what;
  for (const std::string& text : plain) {
    EXPECT_EQ(binary.find(text), std::string::npos) << what << " holds \"" << text << '"';
  }
}

TEST_F(SplashTest, NoPlainTextInTheProgramFiles) {
  const std::vector<std::string> plain = PlainTexts();
  // This test program links the splash screen itself: its scrambled texts must be found there,
  // or the search would prove nothing.
  std::string self = ReadWholeFile("/proc/self/exe");
  // Since this binary is searched too, the texts must not be written out as literals in this
  // source.
  ExpectNoPlainText(self, plain, "the test program");
  EXPECT_NE(self.find(SplashLongText1()), std::string::npos);
  EXPECT_NE(self.find(SplashLongText2()), std::string::npos);

  // Comes after the search of the test program, so that part is checked even when the skip ends
  // the test here.
  if (!std::filesystem::exists(ORBLINK_BINARY)) {
    GTEST_SKIP() << "the program " << ORBLINK_BINARY << " is not built";
  }
  ExpectNoPlainText(ReadWholeFile(ORBLINK_BINARY), plain, ORBLINK_BINARY);
}

}  // namespace

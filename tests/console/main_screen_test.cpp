/*
 * Draws the main screen's parts and compares video memory cell by cell, both characters and
 * colours. The first argument of DrawMainScreen selects the main key bar (1), the review key bar
 * (2) or the listing header (3), and the second tells whether the status line is drawn. Successive
 * draws build on what is already on the screen and on the stored key bar text, so their order
 * inside a test matters.
 */
#include "console/main_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/toolkit_fixture.h"
#include "shell/settings.h"

namespace {

// The text proper is 75 characters, ending with "F5-Review", and five blanks fill the row.
const std::string kMainBarRow =
    " AltH-Help \xB3 AltX-Exit \xB3 F1-Directory \xB3 F2-Download \xB3 F3-Upload \xB3 F5-Review"
    "     ";
// 0x18 and 0x19 are the up and down arrows of code page 437.
const std::string kReviewBarRow =
    "    PgUp/PgDn:Pages   \x18/\x19:Scrolls  Home:Top   End:Bottom   W:Write  ESC:Exit    ";

class MainScreenTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    // Settings, session and main-screen state are global, so each test has to start them afresh.
    ResetSettings();
    ResetSessionState();
    ResetMainScreen();
  }

  static std::vector<TextAttribute> RowAttributes(int row) {
    std::vector<TextAttribute> attributes;
    for (int column = 1; column <= kScreenColumns; ++column) {
      attributes.push_back(VideoCell(column, row).attribute);
    }
    return attributes;
  }
  // `base` everywhere, `other` on columns from..to.
  static void Paint(std::vector<TextAttribute>& attributes, int from, int to, TextAttribute other) {
    for (int column = from; column <= to; ++column) attributes[column - 1] = other;
  }
};

TEST_F(MainScreenTest, StatusLineAndMainKeyBarCellByCell) {
  gSettings.satelliteCallsign = "PACSAT-12";
  // The window covers all 25 rows here, so the check for bottom row 22 below proves that the draw
  // narrowed it. The texts in rows 1 and 22 would move if anything scrolled.
  SetConsoleWindow(1, 1, 80, 25);
  WriteAt(1, 1, "top row");
  WriteAt(1, 22, "row 22");

  DrawMainScreen(1, true);

  EXPECT_EQ(ScreenRow(23), std::string(80, '\xC4'));
  EXPECT_EQ(RowAttributes(23), std::vector<TextAttribute>(80, 0x0F));

  // The fields add up to 80 columns: 24 for the label and callsign, 10 blanks, 14 for the mode
  // from column 35, 20 blanks, and 12 for the version from column 69.
  EXPECT_EQ(ScreenRow(24), "FTL0 MicroSat: PACSAT-12" + std::string(10, ' ') + "MODE: SERVER  " +
                               std::string(20, ' ') + "ORBLINK v1.0");
  std::vector<TextAttribute> status(80, 0x07);
  Paint(status, 1, 24, 0x0C);
  Paint(status, 35, 48, 0x02);
  Paint(status, 69, 80, 0x0E);
  EXPECT_EQ(RowAttributes(24), status);

  EXPECT_EQ(ScreenRow(25), kMainBarRow);
  std::vector<TextAttribute> bar(80, 0x70);
  // Each pair is the first and last column of a key name, counted from 1: AltH is 2 to 5, F1 is 26
  // to 27.
  for (auto [from, to] : {std::pair{2, 5}, {14, 17}, {26, 27}, {41, 42}, {55, 56}, {67, 68}}) {
    Paint(bar, from, to, 0x74);
  }
  EXPECT_EQ(RowAttributes(25), bar);
  EXPECT_EQ(RowText(25, 67, 68), "F5");

  // Nothing scrolled, and the terminal area is the console window in green.
  EXPECT_EQ(RowText(1, 1, 7), "top row");
  EXPECT_EQ(RowText(22, 1, 6), "row 22");
  EXPECT_EQ(gConsole.left, 1);
  EXPECT_EQ(gConsole.top, 1);
  EXPECT_EQ(gConsole.right, 80);
  EXPECT_EQ(gConsole.bottom, 22);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(gConsole.attribute, 0x02);
}

TEST_F(MainScreenTest, TerminalModeAndEarlierFieldsStay) {
  gSession.terminalMode = true;
  DrawMainScreen(1, true);
  ShowLinkField(kLinkStandby, kAttributeLink);
  ShowPrinterField(true);
  // The field can show REVIEW while the session is in terminal mode; the next full draw takes the
  // mode from the session again.
  ShowModeField(kModeReview);
  EXPECT_EQ(RowText(24, 35, 48), "MODE: REVIEW  ");
  EXPECT_EQ(RowText(24, 50, 52), "PRN");
  EXPECT_EQ(VideoCell(50, 24).attribute, 0x0A);
  DrawMainScreen(1, true);  // the status line is not cleared; the mode field is rewritten
  EXPECT_EQ(RowText(24, 35, 48), "MODE: TERMINAL");
  // PRN fills columns 50 to 52 and the link field starts at 56, with three blanks between.
  EXPECT_EQ(RowText(24, 50, 64), "PRN   STANDBY  ");
  EXPECT_EQ(VideoCell(56, 24).attribute, 0x0E);
  ShowPrinterField(false);
  EXPECT_EQ(RowText(24, 50, 52), "   ");
  ShowSatelliteField("XY1Z-12   ");
  EXPECT_EQ(RowText(24, 1, 25), "FTL0 MicroSat: XY1Z-12   ");
  EXPECT_EQ(VideoCell(16, 24).attribute, 0x0C);
}

TEST_F(MainScreenTest, ReviewBarThenMainBarLosesTheLastCharacter) {
  DrawMainScreen(2, false);
  EXPECT_EQ(ScreenRow(25), kReviewBarRow);
  EXPECT_EQ(RowAttributes(25), std::vector<TextAttribute>(80, 0x70));  // no red key names
  EXPECT_EQ(RowText(24, 1, 4), "    ");                                // no status line drawn
  EXPECT_EQ(gKeyBarText.size(), 76u);

  DrawMainScreen(1, true);
  EXPECT_EQ(ScreenRow(25), kMainBarRow);
  // The review text reaches column 76 with the t of "Exit", and the main text stops at 75, so this
  // cell shows that the longer bar was fully overwritten.
  EXPECT_EQ(VideoCell(76, 25), (ScreenCell{' ', 0x70}));
  EXPECT_EQ(gKeyBarText.size(), 75u);
}

TEST_F(MainScreenTest, ListingHeaderKeepsTheKeyBarAndLeavesRows2To22) {
  DrawMainScreen(2, false);
  // The listing area is cleared in the attribute current at the call, so this green must turn up
  // in row 10 and still be current afterwards.
  gConsole.attribute = 0x02;
  GotoXY(1, 10);
  WriteString("old listing line");
  DrawMainScreen(3, false);
  std::string header =
      "Msg#   Size    To     From         Time/Date       Title                 Read";
  EXPECT_EQ(ScreenRow(1), header + std::string(80 - header.size(), ' '));
  EXPECT_EQ(RowAttributes(1), std::vector<TextAttribute>(80, 0x70));
  EXPECT_EQ(ScreenRow(25), kReviewBarRow);
  EXPECT_EQ(RowText(10, 1, 16), std::string(16, ' '));
  EXPECT_EQ(VideoCell(1, 10).attribute, 0x02);
  EXPECT_EQ(gConsole.top, 2);
  EXPECT_EQ(gConsole.bottom, 22);
  // The cursor is at home in a window whose top is row 2, which is screen row 2.
  EXPECT_EQ(gVideo.cursorRow, 2);
  EXPECT_EQ(gConsole.attribute, 0x02);
}

// From column 16 twenty letters would end at column 35, but the mode field starts there and is
// written over the T.
TEST_F(MainScreenTest, ATwentyCharacterCallsignIsCutByTheModeField) {
  gSettings.satelliteCallsign = "ABCDEFGHIJKLMNOPQRST";
  DrawMainScreen(1, true);
  EXPECT_EQ(RowText(24, 16, 34), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(RowText(24, 35, 48), "MODE: SERVER  ");
}

TEST_F(MainScreenTest, AlertsKeepTheirLengthAndRingOnce) {
  ErrorBeep();
  EXPECT_EQ(clock.NowMs(), 300u);
  EXPECT_EQ(keyboard.bells, 1);
  Delay(200);
  SessionEndAlert();
  // The alert starts at 500, after the 300 ms beep and the 200 ms pause, so it lasts 610 ms.
  EXPECT_EQ(clock.NowMs(), 1110u);
  EXPECT_EQ(keyboard.bells, 2);
  // Both ended with the tone off: a later beep is a sequence of its own.
  Delay(200);
  ErrorBeep();
  EXPECT_EQ(keyboard.bells, 3);
}

}  // namespace

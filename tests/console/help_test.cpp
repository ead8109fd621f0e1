/*
 * Checks the help page from a copy, because the page has left the screen by the time
 * ShowHelpScreen returns. ShowAndPress installs a hook that copies video memory into `page` at the
 * moment the program waits for a key, and then supplies that key. Tests of the page read the copy
 * through PageRow and PageAttribute; tests of what is left afterwards read the live screen and
 * keyboard.
 */
#include "console/help.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/toolkit_fixture.h"

namespace {

// Each line is 72 characters, trailing blanks included, and the page test adds 8 to reach 80. The
// blanks matter for colour too: column 72 is white (0x0F), while column 73 keeps the clearing
// attribute.
const char* const kKeyLines[] = {
    "  F1      - Request Directory               AltB  - Send Break          ",
    "  F2      - Request Download file           AltD  - DCD level Toggle    ",
    "  F3      - Request Upload file             AltH  - Help Screen         ",
    "  F4      - Printer Toggle                  AltR  - Rebuild Directory   ",
    "  F5      - Reload/Review Directory         AltT  - Terminal mode       ",
    "  F6      - ORTIME.ALL adjustment           AltX  - Exit to DOS         ",
    "  F7      - ORTIME.MY  adjustment                                       ",
    "  F8      - ORTIME.BUL adjustment                                       ",
    "  F9      - Change courrent Microsat                                    ",
    "  F10     - DOS Gateway                                                 ",
};

class HelpTest : public ToolkitFixture {
 protected:
  // The main screen's situation when Alt-H is pressed.
  void SetUp() override {
    // The base fixture goes first; the window, cursor position and colour set after it are what
    // the page must bring back.
    ToolkitFixture::SetUp();
    FillScreenPattern();
    SetConsoleWindow(1, 1, 80, 22);
    GotoXY(5, 7);
    gConsole.attribute = 0x02;
  }

  // Shows the page; while it waits for its key, keeps a copy of the screen and presses `key`.
  void ShowAndPress(KeyCode key) {
    // The hook runs when a key is wanted and none is queued, so the page is complete by then. It
    // clears itself last, since that may destroy the lambda whose captures the earlier lines use,
    // and so it answers one wait only.
    keyboard.onStarved = [this, key] {
      page = gVideo;
      keyboard.PressAt(0, key);
      keyboard.onStarved = nullptr;
    };
    ShowHelpScreen();
  }

  // Rows are counted from 1, as on the screen, while the cell array starts at 0.
  std::string PageRow(int row) const {
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column) {
      text += static_cast<char>(page.cells[row - 1][column].character);
    }
    return text;
  }
  TextAttribute PageAttribute(int column, int row) const {
    return page.cells[row - 1][column - 1].attribute;
  }

  VideoMemory page;
};

TEST_F(HelpTest, PageRowsExactly) {
  ShowAndPress('x');
  const std::string blank(80, ' ');
  // The box is 46 columns wide, two corners and 44 dashes, which is why the colour checks below
  // expect blue up to column 46 and not at 47.
  EXPECT_EQ(PageRow(1), "\xDA" + std::string(44, '\xC4') + "\xBF" + std::string(34, ' '));
  EXPECT_EQ(PageRow(2),
            "\xB3 Quick Reference Command Guide       Page 1 \xB3" + std::string(34, ' '));
  EXPECT_EQ(PageRow(3), "\xC0" + std::string(44, '\xC4') + "\xD9" + std::string(34, ' '));
  EXPECT_EQ(PageRow(4), blank);
  EXPECT_EQ(PageRow(5), "The following commands are available: " + std::string(42, ' '));
  EXPECT_EQ(PageRow(6), blank);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(PageRow(7 + i), std::string(kKeyLines[i]) + std::string(8, ' ')) << 7 + i;
  }
  EXPECT_EQ(PageRow(17), blank);
  EXPECT_EQ(PageRow(18), "  ESC     - Request abort and disconnect" + std::string(40, ' '));
  EXPECT_EQ(PageRow(19), blank);
  EXPECT_EQ(PageRow(20), blank);
  EXPECT_EQ(PageRow(21), std::string(49, ' ') + "73's and Enjoy ORBLINK!" + std::string(8, ' '));
  EXPECT_EQ(PageRow(22), blank);
  EXPECT_EQ(PageRow(23), blank);
  EXPECT_EQ(PageRow(24), "Press any key to Return" + std::string(57, ' '));
  EXPECT_EQ(PageRow(25), blank);
  EXPECT_EQ(page.cursorShape, kCursorOff);
  EXPECT_EQ(page.cursorColumn, 24);  // the last text ends at column 23 of row 24
  EXPECT_EQ(page.cursorRow, 24);

  // Colours: the title box yellow on blue, the lines white, the sign-off light red, the prompt
  // yellow; what no line reaches keeps the clearing attribute of the terminal area.
  EXPECT_EQ(PageAttribute(1, 1), 0x1E);
  EXPECT_EQ(PageAttribute(10, 2), 0x1E);
  EXPECT_EQ(PageAttribute(46, 3), 0x1E);
  EXPECT_EQ(PageAttribute(47, 2), 0x02);
  EXPECT_EQ(PageAttribute(1, 5), 0x0F);
  EXPECT_EQ(PageAttribute(72, 7), 0x0F);
  EXPECT_EQ(PageAttribute(73, 7), 0x02);
  // The ESC line is written across all 80 columns, so its trailing blanks are white, unlike those
  // after the key lines.
  EXPECT_EQ(PageAttribute(80, 18), 0x0F);
  EXPECT_EQ(PageAttribute(1, 19), 0x02);
  // The 49 blanks before the sign-off are written in white; its 23 characters fill columns 50 to
  // 72 in light red.
  EXPECT_EQ(PageAttribute(49, 21), 0x0F);
  EXPECT_EQ(PageAttribute(50, 21), 0x0C);
  EXPECT_EQ(PageAttribute(72, 21), 0x0C);
  EXPECT_EQ(PageAttribute(1, 24), 0x0E);
}

TEST_F(HelpTest, MonochromeColours) {
  keyboard.videoMode = 7;
  // Detection must follow the change to mode 7, the monochrome text mode, and come before the page
  // is drawn, so that the page uses the new colours. Only two remain: 0x70 for the title box and
  // 0x07 for all other text.
  DetectDisplay(false);
  ShowAndPress('x');
  EXPECT_EQ(PageAttribute(1, 1), 0x70);
  EXPECT_EQ(PageAttribute(10, 2), 0x70);
  EXPECT_EQ(PageAttribute(1, 5), 0x07);
  EXPECT_EQ(PageAttribute(1, 7), 0x07);
  EXPECT_EQ(PageAttribute(50, 21), 0x07);
  EXPECT_EQ(PageAttribute(1, 24), 0x07);
}

TEST_F(HelpTest, TheScreenComesBackAndAnExtendedKeyIsConsumedWhole) {
  ScreenState before = CaptureScreen();
  ShowAndPress(keys::kF1);
  ExpectSameScreenState(before);
  EXPECT_EQ(SavedScreenCount(), 0);
  // An extended key arrives in two parts; if only the first were read, the second would still be
  // waiting here and would be taken for the next key.
  EXPECT_FALSE(KeyPressed());
  keyboard.PressAt(clock.NowMs() + 50, 'n');
  EXPECT_EQ(GetKey(), 'n');
}

TEST_F(HelpTest, AHiddenCursorStaysHidden) {
  // The shape of before comes back, whatever it was.
  HideCursor();
  ShowAndPress('x');
  EXPECT_EQ(gVideo.cursorShape, kCursorOff);
}

}  // namespace

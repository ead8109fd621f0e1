// Positioned writes, status fields, colours, the save slots, saved screens, boxes and the
// framed windows, asserted on the cells.
#include "screen/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "screen/toolkit_fixture.h"

namespace {

class WindowsTest : public ToolkitFixture {
 protected:
  // The main screen's situation: terminal area, cursor somewhere in it, green text.
  void EnterTerminalArea() {
    SetConsoleWindow(1, 1, 80, 22);
    GotoXY(33, 11);
    gConsole.attribute = 0x02;
  }
};

TEST_F(WindowsTest, WriteAtOutsideTheWindowLandsAtTheCursor) {
  EnterTerminalArea();
  // Row 25 is on the screen but outside the window of 22 rows, so the position is ignored and the
  // text goes to (33, 11), where the cursor already was.
  WriteAt(1, 25, "here");
  EXPECT_EQ(RowText(11, 33, 36), "here");
  EXPECT_EQ(RowText(25, 1, 4), "    ");
  SetConsoleWindow(1, 1, 80, 25);
  WriteAt(1, 25, "row25");
  EXPECT_EQ(RowText(25, 1, 5), "row25");
  EXPECT_EQ(WhereX(), 6);
  // Off the screen: nothing at all, the cursor stays.
  WriteAt(0, 3, "x");
  // Together the four calls step just past each edge of the 80 by 25 screen.
  WriteAt(81, 3, "x");
  WriteAt(3, 26, "x");
  WriteAt(3, 0, "x");
  EXPECT_EQ(WhereX(), 6);
  EXPECT_FALSE(ScreenShows("x"));
}

TEST_F(WindowsTest, StatusFieldLeavesTheCallersWindowCursorAndAttribute) {
  EnterTerminalArea();
  // The 1 and 22 are the top and bottom rows of the window that is in force after the call. The
  // field itself is on row 24, outside that window, so the function cannot write it through the
  // terminal area alone.
  ShowStatusField(56, 24, 1, 22, "CONNECT", 0x8E);
  EXPECT_EQ(RowText(24, 56, 62), "CONNECT");
  EXPECT_EQ(VideoCell(56, 24).attribute, 0x8E);
  EXPECT_EQ(VideoCell(62, 24).attribute, 0x8E);
  EXPECT_EQ(gConsole.top, 1);
  EXPECT_EQ(gConsole.bottom, 22);
  EXPECT_EQ(WhereX(), 33);
  EXPECT_EQ(WhereY(), 11);
  EXPECT_EQ(gConsole.attribute, 0x02);
  EXPECT_EQ(gVideo.cursorColumn, 33);
  EXPECT_EQ(gVideo.cursorRow, 11);
  // A shorter text leaves the rest of the field.
  ShowStatusField(56, 24, 1, 22, "UP", 0x0E);
  EXPECT_EQ(RowText(24, 56, 62), "UPNNECT");
}

TEST_F(WindowsTest, SaveSlotsHoldOneValueEach) {
  gConsole.attribute = 0x1E;
  SaveAttribute();
  gConsole.attribute = 0x4F;
  SaveAttribute();  // overwrites the first
  gConsole.attribute = 0x00;
  RestoreAttribute();
  EXPECT_EQ(gConsole.attribute, 0x4F);

  SetConsoleWindow(1, 1, 80, 22);
  GotoXY(12, 20);
  SaveCursorPosition();
  SetConsoleWindow(1, 2, 80, 22);  // restored relative to the window in force
  RestoreCursorPosition();
  // Saved row 20 counts from the window's top: with the top at row 2 it is screen row 2 + 20 - 1 =
  // 21.
  EXPECT_EQ(gVideo.cursorRow, 21);
  SetConsoleWindow(1, 15, 80, 22);  // row 20 lies outside: ignored, the cursor stays home
  RestoreCursorPosition();
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(WindowsTest, HiddenTwiceTheCursorStaysOff) {
  EXPECT_EQ(GetCursorShape(), kCursorNormal);
  HideCursor();
  EXPECT_EQ(gVideo.cursorShape, 0x2000);
  ShowCursor();
  EXPECT_EQ(gVideo.cursorShape, kCursorNormal);
  HideCursor();
  HideCursor();  // keeps the cursor-off shape in the slot
  ShowCursor();
  EXPECT_EQ(gVideo.cursorShape, 0x2000);
}

TEST_F(WindowsTest, ColourChoiceFollowsTheDisplay) {
  // The first argument is the attribute for a monochrome display, the second the one for colour.
  SelectColour(0x70, 0x1F);
  EXPECT_EQ(gConsole.attribute, 0x1F);  // before DetectDisplay: colour

  keyboard.videoMode = 7;  // a terminal without colours
  DetectDisplay(false);
  EXPECT_TRUE(gMonoAdapter);
  EXPECT_TRUE(gMonoDisplay);
  SelectColour(0x70, 0x1F);
  EXPECT_EQ(gConsole.attribute, 0x70);

  keyboard.videoMode = 3;
  // The argument forces monochrome output without changing what was found out about the terminal,
  // so the two flags differ here.
  DetectDisplay(true);  // "/BW" on a colour terminal
  EXPECT_FALSE(gMonoAdapter);
  EXPECT_TRUE(gMonoDisplay);

  // Each detection sets the flag afresh; the forced monochrome of the call before does not linger.
  DetectDisplay(false);
  EXPECT_FALSE(gMonoDisplay);
}

TEST_F(WindowsTest, SavedScreensComeBackInOrderAndLeaveTheConsoleAlone) {
  FillScreenPattern();
  VideoMemory first = gVideo;
  PushScreen();
  SetConsoleWindow(1, 1, 80, 25);
  gConsole.attribute = 0x4F;
  ClearWindow();
  VideoMemory second = gVideo;
  PushScreen();
  // Written after the second push, so the first pop has something to undo.
  WriteString("changed");
  EXPECT_EQ(SavedScreenCount(), 2);

  // The cursor is moved after both pushes: it must still be at column 40 after the pop, which
  // restores cells but not the console.
  GotoXY(40, 12);
  PopScreen();
  ExpectSameCells(second, gVideo);
  EXPECT_EQ(WhereX(), 40);
  EXPECT_EQ(gConsole.attribute, 0x4F);
  PopScreen();
  ExpectSameCells(first, gVideo);
  EXPECT_EQ(SavedScreenCount(), 0);
  PopScreen();  // empty: nothing
  ExpectSameCells(first, gVideo);
}

TEST_F(WindowsTest, BoxIsDrawnThroughTheConsoleAndClearsItsInterior) {
  FillScreenPattern();
  SetConsoleWindow(1, 1, 80, 25);
  gConsole.attribute = 0x1E;
  DrawBox(1, 1, 46, 3);
  // A box 46 wide has 44 cells between its corners.
  EXPECT_EQ(RowText(1, 1, 46), "\xDA" + std::string(44, '\xC4') + "\xBF");
  EXPECT_EQ(RowText(2, 1, 46), "\xB3" + std::string(44, ' ') + "\xB3");
  EXPECT_EQ(RowText(3, 1, 46), "\xC0" + std::string(44, '\xC4') + "\xD9");
  EXPECT_EQ(VideoCell(20, 2).attribute, 0x1E);
  EXPECT_NE(VideoCell(47, 2).attribute, 0x1E);  // nothing beyond the box

  // A box ending on row 24 of the full screen does not scroll it; one ending in the window's
  // last cell does.
  SetConsoleWindow(1, 1, 80, 25);
  GotoXY(1, 25);
  WriteString("marker");
  // Ends one row above the window's last, so the marker on row 25 would move if drawing the lower
  // right corner scrolled the screen.
  DrawBox(1, 5, 80, 24);
  EXPECT_EQ(RowText(25, 1, 6), "marker");
  EXPECT_EQ(RowText(1, 1, 1), "\xDA");
  DrawBox(1, 10, 80, 25);
  // The corner written to cell (80, 25) pushes the cursor past the end and scrolls the window, so
  // row 1 now holds what was row 2, the box's left side instead of its corner.
  EXPECT_NE(RowText(1, 1, 1), "\xDA");
}

TEST_F(WindowsTest, ModeWindowLayoutAndTitleCentring) {
  FillScreenPattern();
  EnterTerminalArea();
  OpenModeWindow("DONWLOAD FILE");
  // " Mode: DONWLOAD FILE " is 21 characters on a frame 70 wide: from column 29 of row 7.
  EXPECT_EQ(RowText(7, 29, 49), " Mode: DONWLOAD FILE ");
  EXPECT_EQ(VideoCell(29, 7).attribute, 0x71);
  // The cells on either side of the title are still frame line in the frame's colour, so the
  // title's attribute covers exactly its 21 characters.
  EXPECT_EQ(VideoCell(28, 7), (ScreenCell{0xC4, 0x17}));
  EXPECT_EQ(VideoCell(50, 7), (ScreenCell{0xC4, 0x17}));
  EXPECT_EQ(VideoCell(5, 7), (ScreenCell{0xDA, 0x17}));
  EXPECT_EQ(VideoCell(74, 7), (ScreenCell{0xBF, 0x17}));
  EXPECT_EQ(VideoCell(5, 9), (ScreenCell{0xB3, 0x17}));
  EXPECT_EQ(VideoCell(74, 9), (ScreenCell{0xB3, 0x17}));
  EXPECT_EQ(VideoCell(5, 11), (ScreenCell{0xC0, 0x17}));
  EXPECT_EQ(VideoCell(74, 11), (ScreenCell{0xD9, 0x17}));
  EXPECT_EQ(VideoCell(6, 8), (ScreenCell{' ', 0x1F}));
  EXPECT_EQ(VideoCell(73, 10), (ScreenCell{' ', 0x1F}));
  EXPECT_EQ(gConsole.left, 6);
  EXPECT_EQ(gConsole.top, 8);
  EXPECT_EQ(gConsole.right, 73);
  EXPECT_EQ(gConsole.bottom, 10);
  EXPECT_EQ(gConsole.attribute, 0x1F);
  // The cursor starts at column 2, row 2 of the interior, which begins at (6, 8).
  EXPECT_EQ(gVideo.cursorColumn, 7);
  EXPECT_EQ(gVideo.cursorRow, 9);
  EXPECT_EQ(OpenWindowCount(), 1);

  OpenLargeModeWindow("BIG");
  EXPECT_EQ(VideoCell(10, 5).character, 0xDA);
  EXPECT_EQ(VideoCell(69, 19).character, 0xD9);
  EXPECT_EQ(gConsole.left, 11);
  EXPECT_EQ(gConsole.bottom, 18);
  // Two windows are open, one over the other, so two closes are needed.
  CloseModeWindow();
  CloseModeWindow();
}

TEST_F(WindowsTest, MonochromeModeWindow) {
  keyboard.videoMode = 7;
  DetectDisplay(false);
  OpenModeWindow("CHANGE SATELLITE");
  EXPECT_EQ(VideoCell(5, 7), (ScreenCell{0xDA, 0x07}));
  EXPECT_EQ(VideoCell(74, 11).attribute, 0x07);
  // The spare 46 cells are split evenly, which puts the title at column 5 + 23 = 28.
  int titleColumn = 5 + (70 - 24) / 2;  // " Mode: CHANGE SATELLITE " is 24 characters
  EXPECT_EQ(RowText(7, titleColumn, titleColumn + 23), " Mode: CHANGE SATELLITE ");
  EXPECT_EQ(VideoCell(titleColumn, 7).attribute, 0x70);
  EXPECT_EQ(VideoCell(40, 9), (ScreenCell{' ', 0x70}));
  EXPECT_EQ(gConsole.attribute, 0x70);
}

TEST_F(WindowsTest, OpeningAndClosingPutsEverythingBack) {
  FillScreenPattern();
  EnterTerminalArea();
  ScreenState before = CaptureScreen();
  OpenModeWindow("DONWLOAD FILE");
  WriteAt(2, 2, "Enter file number: 0x");
  // The prompt fills columns 2 to 22 of a row 68 wide, which leaves 46 cells; the last 13 of the
  // 59 digits go on to the next row.
  WriteString("12345678901234567890123456789012345678901234567890123456789");  // wraps, scrolls
  CloseModeWindow();
  ExpectSameScreenState(before);
  EXPECT_EQ(OpenWindowCount(), 0);
  CloseWindow();  // none open: nothing
  ExpectSameScreenState(before);
}

TEST_F(WindowsTest, NestedWindowsRedrawTheCoveredTitleAndComeBackInOrder) {
  FillScreenPattern();
  EnterTerminalArea();
  ScreenState before = CaptureScreen();
  OpenWindow(10, 5, 60, 15, "Outer", 0x70, 0x07);
  // The cursor stays on the outer frame's corner; the inner window must put it back there.
  ScreenState outer = CaptureScreen();
  EXPECT_EQ(gVideo.cursorColumn, 10);
  EXPECT_EQ(gVideo.cursorRow, 5);
  // The frame spans columns 10 to 60, 51 cells, so the five letters start at 10 + 23 = 33.
  int outerTitle = 10 + (51 - 5) / 2;
  EXPECT_EQ(RowText(5, outerTitle, outerTitle + 4), "Outer");
  EXPECT_EQ(VideoCell(outerTitle, 5).attribute, 0x70);

  OpenWindow(20, 8, 70, 20, "Inner", 0x4F, 0x47);
  EXPECT_EQ(OpenWindowCount(), 2);
  // The outer title is on row 5 and the inner window covers rows 8 to 20. Putting back only the
  // cells under the inner window would therefore not bring back the active title colour; closing
  // has to take care of it too.
  EXPECT_EQ(VideoCell(outerTitle, 5).attribute, 0x07);  // covered: title in the frame's colour
  EXPECT_EQ(VideoCell(20, 8), (ScreenCell{0xDA, 0x47}));
  gConsole.attribute = 0x4F;
  // Overwrites the whole inner area, so that closing really has to put the outer window's cells
  // back.
  ClearWindow();
  WriteString("inside");

  CloseWindow();
  ExpectSameScreenState(outer);  // the outer title is active again
  EXPECT_EQ(VideoCell(outerTitle, 5).attribute, 0x70);
  CloseWindow();
  ExpectSameScreenState(before);
}

TEST_F(WindowsTest, ClosesOverItsOwnCellsAfterTheCallerMovedTheWindow) {
  FillScreenPattern();
  EnterTerminalArea();
  ScreenState before = CaptureScreen();
  OpenModeWindow("UPLOAD FILE");
  ShowStatusField(56, 24, 1, 22, "UPLOAD   ", 0x0E);  // sets the terminal area as the window
  // The console window is now the terminal area, not the mode window's interior. Closing must
  // therefore work from the position noted at opening, or it would put the saved cells in the
  // wrong place.
  CloseModeWindow();
  // The field itself stays written; everything else is as before.
  for (int column = 56; column <= 64; ++column) {
    // Takes the nine cells of the field into the expected screen. The array counts from 0, so row
    // 24 is index 23.
    before.video.cells[23][column - 1] = gVideo.cells[23][column - 1];
  }
  ExpectSameScreenState(before);
  EXPECT_EQ(RowText(24, 56, 64), "UPLOAD   ");
}

TEST_F(WindowsTest, TitlesAreCutToTheFrameAndTo63Characters) {
  SetConsoleWindow(1, 1, 80, 25);
  OpenWindow(1, 1, 10, 5, "ABCDEFGHIJKL", 0x70, 0x07);
  // Ten columns leave eight between the corners, so the title is cut after "H" and both corners
  // survive.
  EXPECT_EQ(RowText(1, 1, 10),
            "\xDA"
            "ABCDEFGH"
            "\xBF");
  CloseWindow();

  std::string longTitle(70, 'T');
  OpenWindow(1, 1, 80, 5, longTitle, 0x70, 0x07);
  // Cut to 63, centred on a frame 80 wide: columns 9 to 71.
  EXPECT_EQ(RowText(1, 8, 8), "\xC4");
  EXPECT_EQ(RowText(1, 9, 71), std::string(63, 'T'));
  EXPECT_EQ(RowText(1, 72, 72), "\xC4");
  CloseWindow();

  OpenWindow(1, 1, 12, 3, "", 0x70, 0x07);  // no title: the edge stays whole
  EXPECT_EQ(RowText(1, 1, 12), "\xDA" + std::string(10, '\xC4') + "\xBF");
  CloseWindow();
}

TEST_F(WindowsTest, CellRoutinesClipAtTheWindowAndLeaveTheCursor) {
  FillScreenPattern();
  VideoMemory before = gVideo;
  SetConsoleWindow(10, 5, 20, 8);  // 11 wide, 4 high
  GotoXY(3, 3);
  // Column 12 and row 5 are the first positions outside a window 11 wide and 4 high. Together with
  // the empty text and the zero count, these calls must not change a single cell.
  PutText(12, 1, "right of it", 0x1F);
  PutText(1, 5, "below it", 0x1F);
  PutText(1, 1, "", 0x1F);
  PutRepeated(12, 2, 3, '*', 0x1F);
  PutRepeated(1, 2, 0, '*', 0x1F);
  ExpectSameCells(before, gVideo);

  PutText(9, 2, "abcdef", 0x1F);  // three cells left to the edge: cut, never wrapped
  EXPECT_EQ(RowText(6, 18, 20), "abc");
  EXPECT_EQ(VideoCell(18, 6).attribute, 0x1F);
  // The cell just right of the window would show a missing cut, and the first cell of the next
  // row, checked below, would show a wrap.
  EXPECT_EQ(VideoCell(21, 6), before.cells[5][20]);
  EXPECT_EQ(VideoCell(10, 7), before.cells[6][9]);
  // Column 10 of the window is screen column 19, so only two of the five stars fit.
  PutRepeated(10, 4, 5, '*', 0x4F);
  EXPECT_EQ(RowText(8, 19, 20), "**");
  EXPECT_EQ(VideoCell(21, 8), before.cells[7][20]);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);
  // Column 3 of a window starting at column 10 is screen column 12: the hardware cursor did not
  // move either.
  EXPECT_EQ(gVideo.cursorColumn, 12);
}

TEST_F(WindowsTest, WindowCellsRoundTripAndWindowState) {
  FillScreenPattern();
  SetConsoleWindow(6, 8, 73, 10);
  // Two bytes for each of 68 by 3 cells, character and attribute.
  EXPECT_EQ(WindowCellBytes(), 68 * 3 * 2);
  std::vector<ScreenCell> cells;
  ReadWindowCells(cells);
  ASSERT_EQ(cells.size(), 68u * 3u);
  EXPECT_EQ(cells[0], VideoCell(6, 8));
  // The cells are stored row by row, so index 68 is the first cell of the second row.
  EXPECT_EQ(cells[68], VideoCell(6, 9));
  VideoMemory before = gVideo;
  gConsole.attribute = 0x30;
  ClearWindow();
  WriteWindowCells(cells);
  ExpectSameCells(before, gVideo);

  GotoXY(4, 2);
  WindowState state;
  SaveWindowState(state);
  // Corners are packed as row in the high byte and column in the low byte, both counted from 0:
  // (6, 8) becomes column 5, row 7. The cursor fields below count from 1 and are relative to the
  // window.
  EXPECT_EQ(state.topLeft, (7 << 8) | 5);
  EXPECT_EQ(state.bottomRight, (9 << 8) | 72);
  EXPECT_EQ(state.cursorColumn, 4);
  EXPECT_EQ(state.cursorRow, 2);
  EXPECT_EQ(state.attribute, 0x30);
  // Changes window, cursor and attribute first, so the values checked next can only come from the
  // saved state.
  SetConsoleWindow(1, 1, 80, 25);
  gConsole.attribute = 0x07;
  RestoreWindowState(state);
  EXPECT_EQ(gConsole.left, 6);
  EXPECT_EQ(gConsole.bottom, 10);
  // Window column 4 is screen column 6 + 4 - 1 = 9, and row 2 is 8 + 2 - 1 = 9.
  EXPECT_EQ(gVideo.cursorColumn, 9);
  EXPECT_EQ(gVideo.cursorRow, 9);
  EXPECT_EQ(gConsole.attribute, 0x30);
}

TEST_F(WindowsTest, FrameShrinksTheWindowWithoutMovingTheCursor) {
  SetConsoleWindow(5, 5, 14, 9);
  DrawFrame("T", kActiveFrame, 0x70, 0x07);
  EXPECT_EQ(gConsole.left, 6);
  EXPECT_EQ(gConsole.top, 6);
  EXPECT_EQ(gConsole.right, 13);
  EXPECT_EQ(gConsole.bottom, 8);
  // The cursor is left on the frame's corner, outside the window as it now stands. Once
  // RemoveFrame has widened the window by one cell on each side, that same cell is its position
  // (1, 1).
  EXPECT_EQ(gVideo.cursorColumn, 5);
  EXPECT_EQ(gVideo.cursorRow, 5);
  RemoveFrame();
  EXPECT_EQ(gConsole.left, 5);
  EXPECT_EQ(gConsole.bottom, 9);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

}  // namespace

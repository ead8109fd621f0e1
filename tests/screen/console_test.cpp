#include "screen/console.h"

#include <gtest/gtest.h>

#include "screen/toolkit_fixture.h"

namespace {

class ConsoleTest : public ToolkitFixture {};

TEST_F(ConsoleTest, WritesInTheAttributeAndKeepsTheHardwareCursorInStep) {
  SetConsoleWindow(11, 5, 30, 8);
  gConsole.attribute = 0x1E;
  GotoXY(3, 2);
  WriteString("abc");
  EXPECT_EQ(RowText(6, 13, 15), "abc");
  EXPECT_EQ(VideoCell(13, 6).attribute, 0x1E);
  EXPECT_EQ(VideoCell(16, 6).attribute, 0x07);
  EXPECT_EQ(WhereX(), 6);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(gVideo.cursorColumn, 16);
  EXPECT_EQ(gVideo.cursorRow, 6);
}

TEST_F(ConsoleTest, PositionsOutsideTheWindowAreIgnored) {
  SetConsoleWindow(1, 1, 80, 22);
  GotoXY(4, 3);
  GotoXY(1, 25);
  GotoXY(0, 1);
  GotoXY(81, 1);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
  SetConsoleWindow(0, 1, 80, 25);  // not on the screen: the window stays
  EXPECT_EQ(gConsole.left, 1);
  EXPECT_EQ(gConsole.bottom, 22);
}

TEST_F(ConsoleTest, WrapsAtTheRightEdgeAndScrollsOnlyTheWindow) {
  VideoCell(5, 1) = ScreenCell{'#', 0x07};   // outside, above the window
  VideoCell(5, 10) = ScreenCell{'=', 0x07};  // outside, below it
  SetConsoleWindow(5, 2, 9, 4);              // 5 wide, 3 high
  gConsole.attribute = 0x20;
  WriteString("ABCDEFGHIJKLMNOPQ");  // 17 characters: fills 3 rows and one more
  // "ABCDE" scrolled away; the window shows FGHIJ, KLMNO, PQ and the cleared rest.
  EXPECT_EQ(RowText(2, 5, 9), "FGHIJ");
  EXPECT_EQ(RowText(3, 5, 9), "KLMNO");
  EXPECT_EQ(RowText(4, 5, 9), "PQ   ");
  EXPECT_EQ(VideoCell(9, 4).attribute, 0x20);  // the new row is cleared in the attribute
  EXPECT_EQ(VideoCell(5, 1).character, '#');
  EXPECT_EQ(VideoCell(5, 10).character, '=');
  EXPECT_EQ(VideoCell(10, 2).character, ' ');  // nothing right of the window
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleTest, WritingTheLastCellScrollsTheWindow) {
  SetConsoleWindow(1, 1, 80, 25);
  GotoXY(1, 1);
  WriteString("top");
  GotoXY(80, 24);
  WriteChar('x');  // wraps to row 25, no scroll
  EXPECT_EQ(RowText(1, 1, 3), "top");
  EXPECT_EQ(WhereY(), 25);
  GotoXY(80, 25);
  WriteChar('y');
  EXPECT_EQ(RowText(1, 1, 3), "   ");  // the screen moved up one row
  EXPECT_EQ(VideoCell(80, 23).character, 'x');
  EXPECT_EQ(VideoCell(80, 24).character, 'y');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(ConsoleTest, CarriageReturnLineFeedAndBackspace) {
  SetConsoleWindow(3, 3, 12, 5);
  GotoXY(5, 1);
  WriteChar('\r');
  EXPECT_EQ(WhereX(), 1);
  WriteString("ab");
  WriteChar('\n');  // next row, same column
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  WriteChar('\b');
  WriteChar('\b');
  WriteChar('\b');  // not past the left edge
  EXPECT_EQ(WhereX(), 1);
  WriteChar('c');
  EXPECT_EQ(RowText(4, 3, 3), "c");
  GotoXY(1, 3);
  WriteChar('\n');  // at the bottom: scrolls
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(RowText(3, 3, 4), "c ");  // "ab" scrolled away, the row of "c" moved up
  EXPECT_EQ(RowText(4, 3, 4), "  ");
  WriteLine("end");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleTest, BellRingsAndOtherControlBytesAreStoredAsCharacters) {
  GotoXY(1, 1);
  WriteString("a\ab");
  EXPECT_EQ(keyboard.bells, 1);
  EXPECT_EQ(RowText(1, 1, 3), "ab ");
  WriteChar(0x1B);
  WriteChar(0x00);
  WriteChar(0x0C);
  EXPECT_EQ(VideoCell(3, 1).character, 0x1B);
  EXPECT_EQ(VideoCell(4, 1).character, 0x00);
  EXPECT_EQ(VideoCell(5, 1).character, 0x0C);
  EXPECT_EQ(WhereX(), 6);
}

TEST_F(ConsoleTest, ClearsTheWindowOrTheRestOfTheLine) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      VideoCell(column, row) = ScreenCell{'x', 0x07};
    }
  }
  SetConsoleWindow(10, 10, 20, 12);
  gConsole.attribute = 0x1F;
  GotoXY(4, 2);
  ClearToEndOfLine();
  EXPECT_EQ(RowText(11, 9, 21), "xxxx        x");
  EXPECT_EQ(VideoCell(13, 11).attribute, 0x1F);
  EXPECT_EQ(WhereX(), 4);
  ClearWindow();
  EXPECT_EQ(RowText(10, 9, 21), "x           x");
  EXPECT_EQ(RowText(12, 9, 21), "x           x");
  EXPECT_EQ(RowText(13, 9, 21), "xxxxxxxxxxxxx");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(gVideo.cursorColumn, 10);
  EXPECT_EQ(gVideo.cursorRow, 10);
}

TEST_F(ConsoleTest, ExtendedKeyComesAsZeroThenItsScanCode) {
  keyboard.PressAt(0, 315);  // F1
  keyboard.PressAt(0, 'a');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code is waiting
  EXPECT_EQ(ReadChar(), 59);
  EXPECT_EQ(ReadChar(), 'a');
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(keyboard.keysRead, 2u);
}

TEST_F(ConsoleTest, DelayRunsOnTheClock) {
  Delay(250);
  EXPECT_EQ(clock.NowMs(), 250u);
}

TEST_F(ConsoleTest, ToneSequencesRingTheBellOnce) {
  // A tone within the sequence gap of the last one continues the sequence.
  Sound(440);
  Delay(50);
  Sound(880);  // a change of frequency
  Delay(50);
  NoSound();
  Delay(kToneSequenceGapMs);
  Sound(440);
  Delay(10);
  NoSound();
  EXPECT_EQ(keyboard.bells, 1);
  // Longer apart: a new sequence.
  Delay(kToneSequenceGapMs + 1);
  Sound(440);
  NoSound();
  EXPECT_EQ(keyboard.bells, 2);
  NoSound();  // no tone on: nothing
  EXPECT_EQ(keyboard.bells, 2);
}

}  // namespace

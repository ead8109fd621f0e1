// GetKey, WaitAnyKey and the console's line input, with keys from the scripted keyboard.
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "screen/toolkit_fixture.h"

namespace {

class KeysTest : public ToolkitFixture {
 protected:
  // Time 0 makes the key due at once; keys queued this way are read in the order they were
  // pressed.
  void Press(KeyCode key) { keyboard.PressAt(0, key); }
  void Type(const std::string& text) {
    // The cast keeps characters above 127 from turning into negative key codes where char is
    // signed.
    for (char c : text) Press(static_cast<uint8_t>(c));
  }
};

TEST_F(KeysTest, GetKeyGivesCharactersAndExtendedCodes) {
  const KeyCode script[] = {keys::kF1,    keys::kAltX,    'a', keys::kEscape, keys::kF10,
                            keys::kEnter, keys::kPageDown};
  for (KeyCode key : script) Press(key);
  for (KeyCode key : script) EXPECT_EQ(GetKey(), key);
  // Extended keys have codes above 255, so they cannot be mistaken for a character.
  EXPECT_EQ(keys::kF1, 315);
  EXPECT_EQ(keys::kAltX, 301);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(KeysTest, WaitAnyKeyConsumesAnExtendedKeyWhole) {
  Press(keys::kF10);
  // This key lies 500 ms ahead, so KeyPressed is still false after the wait, and GetKey has to let
  // the virtual clock run to 500.
  keyboard.PressAt(500, 'q');
  WaitAnyKey();
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(GetKey(), 'q');  // a new key, not the scan code of F10
  EXPECT_EQ(clock.NowMs(), 500u);
}

TEST_F(KeysTest, LineInputKeepsTheFirstMaxLengthOfAtMost126) {
  SetConsoleWindow(1, 1, 80, 22);
  std::string typed;
  // 130 characters are four more than the input accepts, so the last four must be neither echoed
  // nor returned.
  for (int i = 0; i < 130; ++i) typed += static_cast<char>('A' + i % 26);
  Type(typed);
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(80), typed.substr(0, 80));
  // 126 characters were taken and echoed: 80 on row 1, 46 on row 2.
  EXPECT_EQ(RowText(1, 1, 80), typed.substr(0, 80));
  // Column 47 is read as well, to show that no 127th character was echoed.
  EXPECT_EQ(RowText(2, 1, 47), typed.substr(80, 46) + " ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);

  Type(typed);
  Press(keys::kEnter);
  // Asking for 255 does not raise the limit: the result still stops at kLineInputMax.
  EXPECT_EQ(ReadLine(255), typed.substr(0, kLineInputMax));
}

TEST_F(KeysTest, BackspaceErasesOnScreenAndInTheLine) {
  SetConsoleWindow(1, 1, 80, 22);
  gConsole.attribute = 0x1F;
  GotoXY(10, 4);
  Type("abc");
  Press(keys::kBackspace);
  Press(keys::kBackspace);
  Type("d");
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(80), "ad");
  // "abc" took columns 10 to 12; two backspaces leave "a", and the "d" lands in column 11.
  EXPECT_EQ(RowText(4, 10, 13), "ad  ");
  EXPECT_EQ(VideoCell(12, 4), (ScreenCell{' ', 0x1F}));  // the erased "c"
  Press(keys::kBackspace);                               // nothing to erase
  Type("x");
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(80), "x");
}

TEST_F(KeysTest, BackspaceGoesBackOverAWrappedRow) {
  SetConsoleWindow(11, 5, 20, 9);  // 10 wide
  // Ten characters fill the first row and "AB" wraps to the second. The three backspaces remove
  // "B", "A" and then the "9" in the last cell of the row above.
  Type("0123456789AB");
  Press(keys::kBackspace);
  Press(keys::kBackspace);
  Press(keys::kBackspace);
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(80), "012345678");
  EXPECT_EQ(RowText(5, 11, 20), "012345678 ");
  EXPECT_EQ(RowText(6, 11, 20), "          ");
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(WhereX(), 1);
}

TEST_F(KeysTest, EscapeClearsTheLineAndStaysInTheInput) {
  SetConsoleWindow(6, 8, 73, 10);
  // Column 20, row 2 of a window starting at (6, 8) is screen cell (25, 9), where RowText looks.
  GotoXY(20, 2);
  Type("1A2B");
  Press(keys::kEscape);
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(80), "");
  EXPECT_EQ(RowText(9, 25, 28), "    ");

  GotoXY(20, 2);
  // One character fewer than before Escape, so a "c" left on the screen would show in the "xy  "
  // check.
  Type("abc");
  Press(keys::kEscape);
  Type("xy");
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(80), "xy");
  EXPECT_EQ(RowText(9, 25, 28), "xy  ");
}

TEST_F(KeysTest, ExtendedKeysAndControlCharactersAreIgnored) {
  Type("a");
  Press(keys::kF1);
  Press(keys::kLeft);
  Press('\t');
  Press(1);
  Type("b");
  Press(keys::kEnter);
  // Due only after the line is finished. If half of an extended key were still queued, GetKey
  // would return that instead of "z".
  keyboard.PressAt(100, 'z');
  EXPECT_EQ(ReadLine(80), "ab");
  EXPECT_EQ(RowText(1, 1, 3), "ab ");
  EXPECT_EQ(GetKey(), 'z');  // no scan code left behind
}

TEST_F(KeysTest, EnterOnTheBottomRowScrolls) {
  SetConsoleWindow(1, 1, 80, 22);
  GotoXY(1, 1);
  WriteString("first row");
  GotoXY(1, 22);
  Type("answer");
  Press(keys::kEnter);
  EXPECT_EQ(ReadLine(20), "answer");
  // Enter on the last row scrolls the window by one: the answer moves from row 22 to 21, the old
  // first row is lost, and the cursor stays on row 22.
  EXPECT_EQ(RowText(21, 1, 6), "answer");
  EXPECT_EQ(RowText(1, 1, 9), "         ");
  EXPECT_EQ(WhereY(), 22);
}

}  // namespace

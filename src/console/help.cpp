/*
 * Paints a fixed page over the whole screen, waits for a key and puts the earlier screen back.
 * Screen, attribute and cursor position are saved before the first change and restored after the
 * key. The text is written line after line from a set row, so the number and width of the lines
 * decide where each one lands.
 */
#include "console/help.h"

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"

namespace {

// 42 characters: written from column 3 they end at column 44, leaving one blank column inside each
// side of the 46-wide box.
const char kTitle[] = "Quick Reference Command Guide       Page 1";
const char kIntro[] = "The following commands are available: ";
const char kSignOff[] = "73's and Enjoy ORBLINK!";
const char kReturnPrompt[] = "Press any key to Return";

// Rows 7 to 22 as written one after the other: the key lines of 72 characters, a blank line,
// the ESC line of the whole width (its line end lands on row 20), and three blank lines.
const char* const kPageLines[] = {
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
    "                                                                        ",
    "  ESC     - Request abort and disconnect                                        ",
    "                                                                        ",
    "                                                                        ",
    "                                                                        ",
};

}  // namespace

void ShowHelpScreen() {
  // All saving comes before the window and colours change, or the help page's own state would be
  // what returns.
  PushScreen();
  HideCursor();
  SaveAttribute();
  SaveCursorPosition();

  SetConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
  SelectColour(0x70, 0x1E);
  DrawBox(1, 1, 46, 3);
  WriteAt(3, 2, kTitle);

  // The intro takes row 5 and the empty line row 6, which puts the first of kPageLines on row 7.
  GotoXY(1, 5);
  SelectColour(0x07, 0x0F);
  WriteLine(kIntro);
  WriteLine();
  for (const char* line : kPageLines) WriteLine(line);

  SelectColour(0x07, 0x0C);
  // Goes back up to row 21, one of the blank lines already written.
  GotoXY(50, 21);
  WriteLine(kSignOff);
  WriteLine();

  GotoXY(1, 24);
  SelectColour(0x07, 0x0E);
  WriteString(kReturnPrompt);

  WaitAnyKey();

  PopScreen();
  // The terminal area is set by its numbers, not from a saved window, which is why the caller must
  // already be in it. The cursor position follows, so that it applies to this window.
  SetConsoleWindow(1, 1, kScreenColumns, 22);
  RestoreCursorPosition();
  RestoreAttribute();
  ShowCursor();
}

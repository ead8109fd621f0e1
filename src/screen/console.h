// The console layer: the active window on the 80 x 25 screen, the cursor relative to it, the
// current attribute, text output with wrap and scroll, clears, the keyboard, line input, tone
// and delay. Output goes into the video memory (platform/video.h); the terminal draws it.
#pragma once

#include <cstdint>

#include "platform/video.h"
#include "screen/text.h"

struct ConsoleWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // screen positions
  int cursorColumn = 1, cursorRow = 1;  // relative to the window, from 1
  TextAttribute attribute = 0x07;
};

extern ConsoleWindow gConsole;

// The three switches set at start-up: break key, retrace wait, direct video writes. They change
// nothing on this platform's output but are kept as set.
struct ConsoleSwitches {
  bool checkBreak = false;
  bool checkSnow = false;
  bool directVideo = true;
};
extern ConsoleSwitches gConsoleSwitches;

// Screen and keyboard layer ready: whole-screen window, attribute 0x07, no tone, no pending
// scan code. Leaves the screen's cells as they are.
void InitConsole();

// Window rectangle in screen positions; the cursor goes to its top-left cell. Rectangles that
// do not fit the screen are ignored.
void SetConsoleWindow(int left, int top, int right, int bottom);
// Cursor to (column, row) of the window; a position outside the window is ignored.
void GotoXY(int column, int row);
int WhereX();
int WhereY();

// Writes at the cursor in the current attribute, advancing, wrapping and scrolling. CR goes to
// the left column, LF one row down (scrolling at the bottom), Backspace one column left but not
// past the edge, BEL rings the bell; every other byte is a character.
void WriteChar(uint8_t character);
void WriteString(const ShortString& text);
// `text` and a line end (CR LF).
void WriteLine(const ShortString& text = "");

// Clears the window to spaces in the current attribute and homes the cursor.
void ClearWindow();
// Clears from the cursor to the window's right edge; the cursor stays.
void ClearToEndOfLine();

bool KeyPressed();
// One character without echo; an extended key comes as 0 followed by its scan code.
uint8_t ReadChar();
// Line input: at most 126 characters are accepted, printable ones echoed in the current
// attribute; Backspace erases the last one, ESC the whole line, Enter ends it (the cursor then
// goes to the start of the next row); other keys are ignored. Keeps the first `maxLength`.
ShortString ReadLine(size_t maxLength);

void Delay(uint32_t ms);
void Sound(uint32_t hertz);
void NoSound();

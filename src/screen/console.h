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

// Screen and keyboard layer ready: whole-screen window, attribute 0x07, the switches as at
// start, no tone, no pending scan code. Leaves the screen's cells as they are; the hardware
// cursor follows the console cursor from here on.
void InitConsole();
// The keyboard and tone parts of InitConsole.
void ResetConsoleKeyboard();
void ResetConsoleSound();

// Window rectangle in screen positions; the cursor goes to its top-left cell. Rectangles that
// do not fit the screen are ignored.
void SetConsoleWindow(int left, int top, int right, int bottom);
// Cursor to (column, row) of the window; a position outside the window is ignored.
void GotoXY(int column, int row);
// Cursor to (column, row) relative to the window even when that lies outside it (the framed
// windows put back a cursor left on a frame); ignored when off the screen.
void PlaceCursor(int column, int row);
int WhereX();
int WhereY();

// Writes at the cursor in the current attribute, advancing, wrapping and scrolling. CR goes to
// the left column, LF one row down (scrolling at the bottom), Backspace one column left but not
// past the edge, BEL rings the bell; every other byte is a character. The cursor wraps as soon
// as the right edge is written, so writing the window's last cell scrolls it.
void WriteChar(uint8_t character);
void WriteString(const ShortString& text);
// `text` and a line end (CR LF).
void WriteLine(const ShortString& text = "");

// Clears the window to spaces in the current attribute and homes the cursor.
void ClearWindow();
// Clears from the cursor to the window's right edge; the cursor stays.
void ClearToEndOfLine();

// A key is waiting, or the second half of an extended key.
bool KeyPressed();
// True when an ESC is among the keys waiting. The keys stay waiting, in their order, for
// whoever reads keys next (a wait that cannot read keys itself looks for ESC this way).
bool EscapeWaiting();
// One character without echo, waiting for it; an extended key comes as 0 followed by its scan
// code, which is kept as the one pending scan code until the next call.
uint8_t ReadChar();

constexpr size_t kLineInputMax = 126;
// Line input: at most 126 characters are accepted, printable ones echoed in the current
// attribute; Backspace erases the last one, ESC the whole line, Enter ends it (the cursor then
// goes to the start of the next row); extended keys and other control characters are ignored.
// Keeps the first `maxLength`.
ShortString ReadLine(size_t maxLength);

void Delay(uint32_t ms);
// Tones. The terminal has no tone generator, only a bell: each tone sequence rings it once and
// the durations are kept by the caller's delays. A tone that starts while another sounds, or
// within kToneSequenceGapMs after the last one stopped, belongs to the same sequence.
constexpr uint64_t kToneSequenceGapMs = 100;
void Sound(uint32_t hertz);
void NoSound();

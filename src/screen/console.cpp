// The console window over the video memory. `gConsole` holds the active rectangle (screen
// positions), the cursor relative to it and the current attribute; every operation here keeps
// the hardware cursor in `gVideo` on the same cell. The framed windows move the rectangle's
// corners by themselves (screen/cells.cpp) and shift the relative cursor with them, so the
// cursor stays on its screen cell.
#include "screen/console.h"

#include "platform/platform.h"

ConsoleWindow gConsole;
ConsoleSwitches gConsoleSwitches;

namespace {

int Width() {
  return gConsole.right - gConsole.left + 1;
}
int Height() {
  return gConsole.bottom - gConsole.top + 1;
}
int ScreenColumn() {
  return gConsole.left + gConsole.cursorColumn - 1;
}
int ScreenRow() {
  return gConsole.top + gConsole.cursorRow - 1;
}
bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

void PlaceHardwareCursor() {
  if (!OnScreen(ScreenColumn(), ScreenRow())) return;
  gVideo.cursorColumn = ScreenColumn();
  gVideo.cursorRow = ScreenRow();
}

void ScrollUp() {
  for (int row = gConsole.top; row < gConsole.bottom; ++row) {
    for (int column = gConsole.left; column <= gConsole.right; ++column) {
      VideoCell(column, row) = VideoCell(column, row + 1);
    }
  }
  for (int column = gConsole.left; column <= gConsole.right; ++column) {
    VideoCell(column, gConsole.bottom) = ScreenCell{' ', gConsole.attribute};
  }
}

void LineFeed() {
  if (gConsole.cursorRow < Height()) {
    ++gConsole.cursorRow;
  } else {
    ScrollUp();
    gConsole.cursorRow = Height();
  }
}

}  // namespace

void InitConsole() {
  gConsole = ConsoleWindow{};
  gConsoleSwitches = ConsoleSwitches{};
  ResetConsoleKeyboard();
  ResetConsoleSound();
  PlaceHardwareCursor();
}

void SetConsoleWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows) return;
  if (left > right || top > bottom) return;
  gConsole.left = left;
  gConsole.top = top;
  gConsole.right = right;
  gConsole.bottom = bottom;
  gConsole.cursorColumn = 1;
  gConsole.cursorRow = 1;
  PlaceHardwareCursor();
}

void GotoXY(int column, int row) {
  if (column < 1 || column > Width() || row < 1 || row > Height()) return;
  gConsole.cursorColumn = column;
  gConsole.cursorRow = row;
  PlaceHardwareCursor();
}

void PlaceCursor(int column, int row) {
  if (!OnScreen(gConsole.left + column - 1, gConsole.top + row - 1)) return;
  gConsole.cursorColumn = column;
  gConsole.cursorRow = row;
  PlaceHardwareCursor();
}

int WhereX() {
  return gConsole.cursorColumn;
}
int WhereY() {
  return gConsole.cursorRow;
}

void WriteChar(uint8_t character) {
  switch (character) {
    case '\r':
      gConsole.cursorColumn = 1;
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      if (gConsole.cursorColumn > 1) --gConsole.cursorColumn;
      break;
    case '\a':
      if (gPlatform.terminal != nullptr) gPlatform.terminal->Bell();
      break;
    default:
      // A cursor left off the screen (callers that set the fields themselves) starts over at
      // the window's home; one outside the window but on the screen writes where it stands.
      if (!OnScreen(ScreenColumn(), ScreenRow())) {
        gConsole.cursorColumn = 1;
        gConsole.cursorRow = 1;
      }
      VideoCell(ScreenColumn(), ScreenRow()) = ScreenCell{character, gConsole.attribute};
      ++gConsole.cursorColumn;
      if (ScreenColumn() > gConsole.right) {
        gConsole.cursorColumn = 1;
        LineFeed();
      }
      break;
  }
  PlaceHardwareCursor();
}

void WriteString(const ShortString& text) {
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void WriteLine(const ShortString& text) {
  WriteString(text);
  WriteChar('\r');
  WriteChar('\n');
}

void ClearWindow() {
  for (int row = gConsole.top; row <= gConsole.bottom; ++row) {
    for (int column = gConsole.left; column <= gConsole.right; ++column) {
      VideoCell(column, row) = ScreenCell{' ', gConsole.attribute};
    }
  }
  gConsole.cursorColumn = 1;
  gConsole.cursorRow = 1;
  PlaceHardwareCursor();
}

void ClearToEndOfLine() {
  int row = ScreenRow();
  if (row < gConsole.top || row > gConsole.bottom) return;
  for (int column = ScreenColumn(); column <= gConsole.right; ++column) {
    if (column >= gConsole.left) VideoCell(column, row) = ScreenCell{' ', gConsole.attribute};
  }
}

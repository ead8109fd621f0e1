// Positioned writes, status-line fields and the single-line box, all through the console.
#include "screen/console.h"
#include "screen/windows.h"

namespace {
constexpr uint8_t kBoxTopLeft = 0xDA, kBoxTopRight = 0xBF, kBoxBottomLeft = 0xC0,
                  kBoxBottomRight = 0xD9, kBoxHorizontal = 0xC4, kBoxVertical = 0xB3;

// A width of 5 gives the first byte, three inner ones and the last; the guard keeps a negative
// count out of the unsigned cast.
ShortString BoxRow(uint8_t first, uint8_t inner, uint8_t last, int width) {
  ShortString row(1, static_cast<char>(first));
  if (width > 2) row.append(static_cast<size_t>(width - 2), static_cast<char>(inner));
  row += static_cast<char>(last);
  return row;
}
}  // namespace

void WriteAt(int column, int row, const ShortString& text) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  GotoXY(column, row);
  WriteString(text);
}

void ShowStatusField(int column, int row, int windowTop, int windowBottom, const ShortString& text,
                     TextAttribute attribute) {
  // Overwrites the single save slots. The position must be taken before SetConsoleWindow homes the
  // cursor.
  SaveCursorPosition();
  SaveAttribute();
  // With the full-screen window, relative and screen positions coincide for WriteAt.
  SetConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  gConsole.attribute = attribute;
  WriteAt(column, row, text);
  SetConsoleWindow(1, windowTop, kScreenColumns, windowBottom);
  RestoreAttribute();
  // Must follow SetConsoleWindow, since GotoXY checks the saved position against the window then
  // set.
  RestoreCursorPosition();
}

void DrawBox(int left, int top, int right, int bottom) {
  int width = right - left + 1;
  if (width > kScreenColumns) width = kScreenColumns;
  if (width < 1) return;
  GotoXY(left, top);
  WriteString(BoxRow(kBoxTopLeft, kBoxHorizontal, kBoxTopRight, width));
  GotoXY(left, bottom);
  WriteString(BoxRow(kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight, width));
  // Spaces as the inner byte blank the box's interior while the sides are drawn.
  ShortString middle = BoxRow(kBoxVertical, ' ', kBoxVertical, width);
  for (int row = top + 1; row < bottom; ++row) {
    GotoXY(left, row);
    WriteString(middle);
  }
}

// Cell routines: direct reads and writes of the cells of the console window, and the frame
// that shrinks the window by one cell on every side. They never move the cursor on the screen:
// when the corners move, the cursor's position relative to the window moves the other way.
#include "screen/console.h"
#include "screen/windows.h"

namespace {

int Width() {
  return gConsole.right >= gConsole.left ? gConsole.right - gConsole.left + 1 : 0;
}
int Height() {
  return gConsole.bottom >= gConsole.top ? gConsole.bottom - gConsole.top + 1 : 0;
}

uint16_t Corner(int column, int row) {
  return static_cast<uint16_t>(((row - 1) << 8) | (column - 1));
}

// Moves the window's corners by the given amounts, keeping the cursor on its screen cell.
void MoveCorners(int left, int top, int right, int bottom) {
  gConsole.left += left;
  gConsole.top += top;
  gConsole.right += right;
  gConsole.bottom += bottom;
  gConsole.cursorColumn -= left;
  gConsole.cursorRow -= top;
}

}  // namespace

void SaveWindowState(WindowState& state) {
  state.topLeft = Corner(gConsole.left, gConsole.top);
  state.bottomRight = Corner(gConsole.right, gConsole.bottom);
  state.cursorColumn = static_cast<uint8_t>(gConsole.cursorColumn);
  state.cursorRow = static_cast<uint8_t>(gConsole.cursorRow);
  state.attribute = gConsole.attribute;
}

void RestoreWindowState(const WindowState& state) {
  SetConsoleWindow((state.topLeft & 0xFF) + 1, (state.topLeft >> 8) + 1,
                   (state.bottomRight & 0xFF) + 1, (state.bottomRight >> 8) + 1);
  // Not through GotoXY: a window opened over another leaves that one's cursor on its frame,
  // outside its interior, and it must come back there.
  PlaceCursor(state.cursorColumn, state.cursorRow);
  gConsole.attribute = state.attribute;
}

void PutRepeated(int column, int row, int count, uint8_t character, TextAttribute attribute) {
  if (count <= 0) return;
  int screenColumn = gConsole.left + column - 1;
  int screenRow = gConsole.top + row - 1;
  if (screenColumn < gConsole.left || screenColumn > gConsole.right) return;
  if (screenRow < gConsole.top || screenRow > gConsole.bottom) return;
  if (screenColumn < 1 || screenRow < 1 || screenRow > kScreenRows) return;
  int room = gConsole.right - screenColumn + 1;
  if (count > room) count = room;
  for (int i = 0; i < count && screenColumn + i <= kScreenColumns; ++i) {
    VideoCell(screenColumn + i, screenRow) = ScreenCell{character, attribute};
  }
}

void PutText(int column, int row, const ShortString& text, TextAttribute attribute) {
  int screenColumn = gConsole.left + column - 1;
  int screenRow = gConsole.top + row - 1;
  if (text.empty()) return;
  if (screenColumn < gConsole.left || screenColumn > gConsole.right) return;
  if (screenRow < gConsole.top || screenRow > gConsole.bottom) return;
  if (screenColumn < 1 || screenRow < 1 || screenRow > kScreenRows) return;
  int count = static_cast<int>(text.size());
  int room = gConsole.right - screenColumn + 1;
  if (count > room) count = room;
  for (int i = 0; i < count && screenColumn + i <= kScreenColumns; ++i) {
    VideoCell(screenColumn + i, screenRow) =
        ScreenCell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attribute};
  }
}

void ReadWindowCells(std::vector<ScreenCell>& cells) {
  cells.clear();
  for (int row = gConsole.top; row < gConsole.top + Height(); ++row) {
    for (int column = gConsole.left; column < gConsole.left + Width(); ++column) {
      cells.push_back(VideoCell(column, row));
    }
  }
}

void WriteWindowCells(const std::vector<ScreenCell>& cells) {
  size_t next = 0;
  for (int row = gConsole.top; row < gConsole.top + Height(); ++row) {
    for (int column = gConsole.left; column < gConsole.left + Width(); ++column) {
      if (next == cells.size()) return;
      VideoCell(column, row) = cells[next++];
    }
  }
}

uint16_t WindowCellBytes() {
  return static_cast<uint16_t>(Width() * Height() * 2);
}

void DrawFrame(const ShortString& title, const FrameChars& frame, TextAttribute titleAttribute,
               TextAttribute frameAttribute) {
  const int w = Width();
  const int h = Height();
  PutRepeated(1, 1, 1, frame.chars[0], frameAttribute);
  PutRepeated(2, 1, w - 2, frame.chars[1], frameAttribute);
  PutRepeated(w, 1, 1, frame.chars[2], frameAttribute);
  ShortString shown = title;
  if (w >= 2 && shown.size() > static_cast<size_t>(w - 2)) shown.resize(static_cast<size_t>(w - 2));
  PutText((w - static_cast<int>(shown.size())) / 2 + 1, 1, shown, titleAttribute);
  for (int row = 2; row <= h - 1; ++row) {
    PutRepeated(1, row, 1, frame.chars[3], frameAttribute);
    PutRepeated(w, row, 1, frame.chars[4], frameAttribute);
  }
  PutRepeated(1, h, 1, frame.chars[5], frameAttribute);
  PutRepeated(2, h, w - 2, frame.chars[6], frameAttribute);
  PutRepeated(w, h, 1, frame.chars[7], frameAttribute);
  MoveCorners(1, 1, -1, -1);
}

void RemoveFrame() {
  // Never past the screen's edges, even when no frame was drawn.
  MoveCorners(gConsole.left > 1 ? -1 : 0, gConsole.top > 1 ? -1 : 0,
              gConsole.right < kScreenColumns ? 1 : 0, gConsole.bottom < kScreenRows ? 1 : 0);
}

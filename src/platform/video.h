// The PC's text-mode video memory: 25 rows of 80 cells, the hardware cursor and the adapter
// mode. The console layer and the cell routines write here directly; the terminal presenter
// draws it. Nothing here knows about the host terminal.
#pragma once

#include <cstdint>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

using TextAttribute = uint8_t;

struct ScreenCell {
  uint8_t character = ' ';
  TextAttribute attribute = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

constexpr uint16_t kCursorOff = 0x2000;
constexpr uint16_t kCursorNormal = 0x0607;

struct VideoMemory {
  ScreenCell cells[kScreenRows][kScreenColumns];
  int cursorColumn = 1;  // 1-based screen position of the hardware cursor
  int cursorRow = 1;
  uint16_t cursorShape = kCursorNormal;  // start scan line high byte, end low byte
};

extern VideoMemory gVideo;

// Cell at screen column c, row r (1-based).
inline ScreenCell& VideoCell(int column, int row) {
  return gVideo.cells[row - 1][column - 1];
}

// Blank screen in 0x07, cursor home and visible.
void ResetVideoMemory();

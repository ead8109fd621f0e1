#include "platform/linux/cell_style.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to curses colours
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kCursesColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Pair numbers run over background × foreground, turned so that light grey on black, the
// PC's usual attribute, is pair 0, the terminal's default pair.
constexpr int kDefaultIndex = 7;

int ForegroundsOf(ColourMode mode) {
  return mode == ColourMode::kSixteen ? 16 : 8;
}

int CursesForeground(int pcForeground, ColourMode mode) {
  int base = kCursesColour[pcForeground & 7];
  return mode == ColourMode::kSixteen ? base + (pcForeground & 8) : base;
}

}  // namespace

CellStyle StyleOf(TextAttribute attribute, ColourMode mode) {
  CellStyle style;
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  if (mode == ColourMode::kMonochrome) {
    if ((attribute & 0x77) == 0x00) {
      style.invisible = true;
    } else if ((attribute & 0x77) == 0x70) {
      style.reverse = true;
    } else {
      style.underline = (attribute & 0x07) == 0x01;
      style.bold = (attribute & 0x08) != 0;
    }
    return style;
  }
  int index = background * ForegroundsOf(mode) +
              (mode == ColourMode::kSixteen ? foreground : foreground & 7);
  style.pair = index ^ kDefaultIndex;
  style.foreground = CursesForeground(foreground, mode);
  style.background = kCursesColour[background];
  style.bold = mode == ColourMode::kEight && (foreground & 8) != 0;
  return style;
}

int PairCount(ColourMode mode) {
  return mode == ColourMode::kMonochrome ? 1 : 8 * ForegroundsOf(mode);
}

void PairColours(ColourMode mode, int pair, int& foreground, int& background) {
  if (mode == ColourMode::kMonochrome) {
    foreground = 7;
    background = 0;
    return;
  }
  int index = pair ^ kDefaultIndex;
  int perBackground = ForegroundsOf(mode);
  foreground = CursesForeground(index % perBackground, mode);
  background = kCursesColour[index / perBackground];
}

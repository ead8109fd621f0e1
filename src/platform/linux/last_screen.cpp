#include "platform/linux/last_screen.h"

#include <algorithm>

#include "platform/linux/cp437.h"
#include "platform/linux/video_text.h"
#include "platform/video.h"

// term.h comes last: it defines macros with everyday names.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace {

// A string capability of the terminal, or nullptr when it has none.
const char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

std::string CursorTo(const char* address, int row, int column) {
  return tiparm(address, row - 1, column - 1);
}

// The sequences that give a cell its look: everything off, then what the style has on.
std::string StyleSequence(const CellStyle& style, ColourMode mode) {
  std::string text = Capability("sgr0");
  struct Flag {
    bool on;
    const char* capability;
  };
  for (Flag flag : {Flag{style.bold, "bold"}, Flag{style.blink, "blink"},
                    Flag{style.reverse, "rev"}, Flag{style.underline, "smul"}}) {
    const char* sequence = flag.on ? Capability(flag.capability) : nullptr;
    if (sequence != nullptr) text += sequence;
  }
  const char* foreground = Capability("setaf");
  const char* background = Capability("setab");
  // Pair 0 is the terminal's own light grey on black.
  if (mode != ColourMode::kMonochrome && style.pair != 0 && foreground != nullptr &&
      background != nullptr) {
    text += tiparm(foreground, style.foreground);
    text += tiparm(background, style.background);
  }
  return text;
}

// A cell that shows as the terminal's empty screen does.
bool LooksEmpty(const ScreenCell& cell, ColourMode mode) {
  CellStyle style = StyleOf(cell.attribute, mode);
  bool blank = style.invisible || Cp437ToUnicode(cell.character) == U' ';
  return blank && style.pair == 0 && !style.reverse && !style.underline;
}

}  // namespace

std::string LastScreenOutput(ColourMode mode, bool scrollAway, int screenRows, int screenColumns) {
  const char* address = Capability("cup");
  const char* home = Capability("home");
  const char* clearBelow = Capability("ed");
  if (address == nullptr || Capability("sgr0") == nullptr || screenRows < kScreenRows ||
      screenColumns < kScreenColumns) {
    return "";
  }
  std::string text;
  if (scrollAway) {
    if (home == nullptr || clearBelow == nullptr) return "";
    text.append(static_cast<size_t>(screenRows), '\n');
    text += home;
    text += clearBelow;
    for (int row = 1; row <= kScreenRows; ++row) {
      int last = kScreenColumns;
      while (last > 0 && LooksEmpty(VideoCell(last, row), mode)) --last;
      if (last == 0) continue;
      // The last cell of the terminal's last row would make it scroll on some terminals.
      if (row == screenRows && last == screenColumns) --last;
      text += CursorTo(address, row, 1);
      int shown = -1;
      for (int column = 1; column <= last; ++column) {
        const ScreenCell& cell = VideoCell(column, row);
        if (cell.attribute != shown) {
          text += StyleSequence(StyleOf(cell.attribute, mode), mode);
          shown = cell.attribute;
        }
        bool invisible = StyleOf(cell.attribute, mode).invisible;
        AppendUtf8(text, invisible ? U' ' : Cp437ToUnicode(cell.character));
      }
      text += Capability("sgr0");
    }
  }
  text += CursorTo(address, std::clamp(gVideo.cursorRow, 1, kScreenRows),
                   std::clamp(gVideo.cursorColumn, 1, kScreenColumns));
  return text;
}

// The keyboard side of the console: the one pending scan code between the two halves of an
// extended key, the keys read ahead by a wait that looks for ESC, and the line input of the
// dialogs. The terminal gives whole key codes (256 + scan code for an extended key); ReadChar
// splits them the way the PC keyboard did.
#include <algorithm>
#include <deque>

#include "platform/platform.h"
#include "screen/console.h"
#include "screen/keys.h"

namespace {

bool gScanCodePending = false;
uint8_t gPendingScanCode = 0;
// Keys taken from the terminal by EscapeWaiting and not yet read, oldest first.
std::deque<KeyCode> gKeysAhead;
// More keys than this are left in the terminal: a wait only needs to see an ESC.
constexpr size_t kKeysAheadMax = 64;

KeyCode NextKey() {
  if (gKeysAhead.empty()) return gPlatform.terminal->ReadKey();
  KeyCode key = gKeysAhead.front();
  gKeysAhead.pop_front();
  return key;
}

// Ctrl-@ gives the character 0 on the terminal; the PC keyboard reported it as the extended
// key with scan code 3, so it cannot be taken for the first half of another key.
constexpr uint8_t kNulScanCode = 3;

// Erases the cell before the cursor in reading order (up to the row above at the left edge)
// and puts the cursor on it.
void EraseBehindCursor() {
  int column = gConsole.cursorColumn;
  int row = gConsole.cursorRow;
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = gConsole.right - gConsole.left + 1;
  } else {
    return;
  }
  VideoCell(gConsole.left + column - 1, gConsole.top + row - 1) =
      ScreenCell{' ', gConsole.attribute};
  GotoXY(column, row);
}

}  // namespace

void ResetConsoleKeyboard() {
  gScanCodePending = false;
  gPendingScanCode = 0;
  gKeysAhead.clear();
}

bool KeyPressed() {
  return gScanCodePending || !gKeysAhead.empty() || gPlatform.terminal->KeyReady();
}

bool EscapeWaiting() {
  while (gKeysAhead.size() < kKeysAheadMax && gPlatform.terminal->KeyReady()) {
    gKeysAhead.push_back(gPlatform.terminal->ReadKey());
  }
  return std::find(gKeysAhead.begin(), gKeysAhead.end(), keys::kEscape) != gKeysAhead.end();
}

uint8_t ReadChar() {
  if (gScanCodePending) {
    gScanCodePending = false;
    return gPendingScanCode;
  }
  KeyCode key = NextKey();
  if (key >= keys::kExtended || key == 0) {
    gPendingScanCode = key == 0 ? kNulScanCode : static_cast<uint8_t>(key - keys::kExtended);
    gScanCodePending = true;
    return 0;
  }
  return static_cast<uint8_t>(key);
}

ShortString ReadLine(size_t maxLength) {
  ShortString line;
  for (;;) {
    uint8_t c = ReadChar();
    if (c == 0) {
      ReadChar();  // an extended key: its scan code goes with it, and nothing is done
      continue;
    }
    if (c == keys::kEnter) break;
    if (c == keys::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseBehindCursor();
      }
    } else if (c == keys::kEscape) {
      while (!line.empty()) {
        line.pop_back();
        EraseBehindCursor();
      }
    } else if (c >= 0x20 && line.size() < kLineInputMax) {
      line += static_cast<char>(c);
      WriteChar(c);
    }
  }
  WriteChar('\r');
  WriteChar('\n');
  if (line.size() > maxLength) line.resize(maxLength);
  return line;
}

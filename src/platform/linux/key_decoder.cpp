/*
 * Queues one PC key code for each key it recognises. Feed first settles an ESC held from the
 * previous input, then holds a new ESC or passes the input to Decode. The caller feeds all that is
 * waiting, calls Flush, and takes keys while Ready says so.
 */
#include "platform/linux/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/linux/cp437.h"

namespace {

// Added to a scan code, this keeps extended keys apart from character bytes 0-255: F1 is 256 + 59
// = 315.
constexpr KeyCode kExtended = 256;
constexpr KeyCode kEscape = 27;

struct CursesKey {
  int curses;
  int scanCode;
};

// The PC's scan codes of the extended keys.
const CursesKey kCursesKeys[] = {
    {KEY_F(1), 59},
    {KEY_F(2), 60},
    {KEY_F(3), 61},
    {KEY_F(4), 62},
    {KEY_F(5), 63},
    {KEY_F(6), 64},
    {KEY_F(7), 65},
    {KEY_F(8), 66},
    {KEY_F(9), 67},
    {KEY_F(10), 68},
    {KEY_F(11), 133},
    {KEY_F(12), 134},
    {KEY_HOME, 71},
    {KEY_UP, 72},
    {KEY_PPAGE, 73},
    {KEY_LEFT, 75},
    {KEY_RIGHT, 77},
    {KEY_END, 79},
    {KEY_DOWN, 80},
    {KEY_NPAGE, 81},
    {KEY_IC, 82},
    {KEY_DC, 83},
    // The keypad's corners as some terminals send them.
    {KEY_A1, 71},
    {KEY_A3, 73},
    {KEY_C1, 79},
    {KEY_C3, 81},
    {KEY_BTAB, 15},
};

// Scan codes of the letter keys, for Alt-letter: A..Z.
constexpr int kLetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

bool IsLetter(KeyInput input) {
  if (input.isKeyCode) return false;
  return (input.value >= 'a' && input.value <= 'z') || (input.value >= 'A' && input.value <= 'Z');
}

}  // namespace

void KeyDecoder::Feed(KeyInput input) {
  if (escapeHeld_) {
    escapeHeld_ = false;
    if (IsLetter(input)) {
      // Setting bit 0x20 folds upper case to lower, so 'A' (65) and 'a' (97) both give index 0 and
      // the key 256 + 30 = 286.
      int letter = (input.value | 0x20) - 'a';
      keys_.push_back(kExtended + kLetterScanCodes[letter]);
      return;
    }
    // No pair after all: ESC goes out ahead of this input. If the input is another ESC, that one
    // is held in turn.
    keys_.push_back(kEscape);
  }
  if (!input.isKeyCode && input.value == kEscape) {
    escapeHeld_ = true;
    return;
  }
  Decode(input);
}

void KeyDecoder::Flush() {
  if (escapeHeld_) keys_.push_back(kEscape);
  escapeHeld_ = false;
}

KeyCode KeyDecoder::Take() {
  // Needs Ready() to be true, as front() of an empty deque is undefined.
  KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Reset() {
  escapeHeld_ = false;
  keys_.clear();
}

void KeyDecoder::Decode(KeyInput input) {
  if (input.isKeyCode) {
    switch (input.value) {
      case KEY_ENTER:
        keys_.push_back(13);
        return;
      case KEY_BACKSPACE:
        keys_.push_back(8);
        return;
      default:
        break;
    }
    for (const CursesKey& key : kCursesKeys) {
      if (key.curses == input.value) {
        keys_.push_back(kExtended + key.scanCode);
        return;
      }
    }
    return;  // a key the PC keyboard did not have
  }
  int c = input.value;
  if (c == '\n' || c == '\r') {
    keys_.push_back(13);
  } else if (c == 127) {
    // Many terminals send DEL for the Backspace key.
    keys_.push_back(8);
  } else if (c >= 1 && c < 127) {
    keys_.push_back(c);
  } else if (c > 127) {
    uint8_t character;
    // U+00E9 (e acute) becomes byte 130, for example; a character code page 437 lacks gives no
    // key.
    if (UnicodeToCp437(static_cast<char32_t>(c), character)) keys_.push_back(character);
  }
}

// Turns what curses reads from the keyboard into the PC's key codes. Curses gives either a
// character (a Unicode code point) or one of its KEY_ codes; an ESC followed at once by a
// letter is the terminal's way of sending Alt and that letter. The decoder keeps the one ESC
// that may still begin such a pair until the next input or the end of what was waiting.
#pragma once

#include <deque>

#include "platform/terminal.h"

struct KeyInput {
  bool isKeyCode = false;  // true: `value` is a curses KEY_ code; false: a character
  int value = 0;
};

class KeyDecoder {
 public:
  void Feed(KeyInput input);
  // Nothing more is waiting: an ESC still held is ESC alone.
  void Flush();
  bool Ready() const { return !keys_.empty(); }
  KeyCode Take();
  void Reset();

 private:
  void Decode(KeyInput input);
  bool escapeHeld_ = false;
  std::deque<KeyCode> keys_;
};

// The host terminal: draws the video memory, decodes keys into the PC's key codes, rings the
// bell, and is handed back to a child program for the DOS shell.
#pragma once

#include <cstdint>

// Key codes as the PC keyboard gives them: 1..255 for a character, 256 + scan code for an
// extended key (function keys, Alt-letters, cursor keys).
using KeyCode = int;

class Terminal {
 public:
  virtual ~Terminal() = default;
  // A key is waiting (never blocks).
  virtual bool KeyReady() = 0;
  // The next key; blocks until there is one.
  virtual KeyCode ReadKey() = 0;
  // Brings the host screen up to date with gVideo. Without `now`, only when the last drawing
  // is 30 ms old or more, so busy work is drawn in batches. A drawing held back so is merged
  // with the next one, never dropped: the result is the milliseconds after which it is due,
  // for a caller that is about to wait to ask again then; -1 when the host screen shows gVideo.
  virtual int Refresh(bool now) = 0;
  virtual void Bell() = 0;
  // 7 when the terminal has no colours (the monochrome adapter), 3 otherwise.
  virtual int VideoMode() = 0;
  // Hand the terminal back in its normal mode (DOS shell) and take it again afterwards.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

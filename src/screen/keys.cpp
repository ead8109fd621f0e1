#include "screen/keys.h"

#include "screen/console.h"

KeyCode GetKey() {
  uint8_t c = ReadChar();
  if (c != 0) return c;
  return keys::kExtended + ReadChar();
}

void WaitAnyKey() {
  // ReadChar waits for the key itself, so the terminal's own wait is used rather than a poll.
  if (ReadChar() == 0) ReadChar();
}

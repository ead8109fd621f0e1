// What curses reads from the keyboard, three bytes an input (a flag: character or KEY_ code,
// then the value), through the key decoder, with the end of what was waiting wherever the flag
// asks for it. Every key is a PC key code: a character byte 1 to 255, or 256 and a scan code the
// table knows; an Alt key comes only from an ESC followed at once by a letter; a character
// above 127 comes back as the code page 437 byte whose glyph it is; no key is made up, and
// none is left held after the end of the input.
#include <cstddef>
#include <cstdint>
#include <set>

#include "fuzz_station.h"
#include "platform/linux/cp437.h"
#include "platform/linux/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<int> kScanCodes = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134,
                                           71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 15};
  static const std::set<int> kLetterCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  KeyDecoder decoder;
  size_t fed = 0;
  size_t taken = 0;
  bool lastWasEscape = false;
  for (size_t at = 0; at + 3 <= size; at += 3) {
    KeyInput input;
    input.isKeyCode = (data[at] & 1) != 0;
    input.value = data[at + 1] | (data[at + 2] << 8);
    if ((data[at] & 2) != 0 && !input.isKeyCode) input.value &= 0xFF;
    decoder.Feed(input);
    ++fed;
    const bool letter = !input.isKeyCode && ((input.value >= 'a' && input.value <= 'z') ||
                                             (input.value >= 'A' && input.value <= 'Z'));
    if ((data[at] & 4) != 0) decoder.Flush();
    while (decoder.Ready()) {
      const KeyCode key = decoder.Take();
      ++taken;
      if (key < 256) {
        FUZZ_CHECK(key >= 1, "a key code 0");
        continue;
      }
      const int scan = key - 256;
      const bool alt = kLetterCodes.count(scan) != 0;
      FUZZ_CHECK(alt || kScanCodes.count(scan) != 0,
                 "an unknown scan code " + std::to_string(scan));
      FUZZ_CHECK(!alt || (lastWasEscape && letter), "an Alt key without ESC and a letter");
    }
    lastWasEscape = !input.isKeyCode && input.value == 27 && (data[at] & 4) == 0;
  }
  decoder.Flush();
  while (decoder.Ready()) {
    (void)decoder.Take();
    ++taken;
  }
  FUZZ_CHECK(taken <= fed, "more keys than inputs");
  // One character alone: a code point above 127 is its code page 437 byte or nothing.
  if (size >= 3) {
    KeyDecoder alone;
    const int value = data[1] | (data[2] << 8);
    alone.Feed({false, value});
    alone.Flush();
    if (value > 127 && alone.Ready()) {
      const KeyCode key = alone.Take();
      FUZZ_CHECK(
          key < 256 && Cp437ToUnicode(static_cast<uint8_t>(key)) == static_cast<char32_t>(value),
          "a character read as the wrong byte");
    }
  }
  return 0;
}

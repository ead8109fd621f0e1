// Code page 437, the PC's character set, to Unicode and back: the glyph each of the 256
// character bytes of the video memory shows, and the byte a typed character stands for.
#pragma once

#include <cstdint>

// The Unicode code point shown for a character byte: 0x00 as a space, 0x01-0x1F and 0x7F as
// the PC's graphic glyphs, 0x20-0x7E as ASCII, 0x80-0xFF as the CP437 characters.
char32_t Cp437ToUnicode(uint8_t character);

// The byte that shows `codePoint`, for 0x20 and above; false when code page 437 has none.
[[nodiscard]] bool UnicodeToCp437(char32_t codePoint, uint8_t& character);

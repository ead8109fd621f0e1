// Text and number helpers shared by the whole program. Texts are byte strings in the screen's
// character set (code page 437); positions count from 1 where the callers speak of them.
#pragma once

#include <cstdint>
#include <string>

// A length-limited text; at most 255 characters unless a field says less.
using ShortString = std::string;
constexpr size_t kShortStringMax = 255;

ShortString UpperCase(ShortString text);
ShortString LowerCase(ShortString text);
ShortString RemoveSpaces(const ShortString& text);
// Removes CR, LF and spaces from the end, then from the start.
void TrimBlanks(ShortString& text);
// The characters before the first space, comma or hyphen, at most 6.
ShortString BaseCallsign(const ShortString& text);
ShortString DecimalText(int32_t value);
// Six upper-case hexadecimal digits with leading zeros (all digits for values of 2^24 and
// above); zero gives "0"; with `dropLeadingZeros` the leading zeros go.
ShortString HexText(uint32_t value, bool dropLeadingZeros);
// Cut to `width` characters or filled with spaces on the right to exactly that width.
ShortString PadOrCut(const ShortString& text, size_t width);

// The number parser of the run-time library: leading spaces skipped, an optional sign, then
// decimal digits or "$" and hexadecimal digits in either case, and nothing after them.
// Decimal values must fit in a signed 32-bit number, hexadecimal ones in 32 bits (taken as
// two's complement). Returns false (and 0) for anything else, an empty text included.
bool ParseNumber(const ShortString& text, int32_t& value);

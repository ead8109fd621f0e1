/*
 * Changes, trims and formats texts byte by byte without keeping state between calls. Case changes
 * touch ASCII letters only, so code page 437 bytes above 0x7F pass through. TrimBlanks edits its
 * argument in place; the other public helpers return a new text.
 */
#include "screen/text.h"

ShortString UpperCase(ShortString text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

ShortString LowerCase(ShortString text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  }
  return text;
}

ShortString RemoveSpaces(const ShortString& text) {
  ShortString result;
  for (char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}
}  // namespace

// Trimming the end first bounds the second scan, so a text of blanks ends as empty.
void TrimBlanks(ShortString& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  size_t start = 0;
  while (start < end && IsBlank(text[start])) ++start;
  text = text.substr(start, end - start);
}

ShortString BaseCallsign(const ShortString& text) {
  size_t end = text.find_first_of(" ,-");
  if (end == ShortString::npos) end = text.size();
  if (end > 6) end = 6;
  return text.substr(0, end);
}

ShortString DecimalText(int32_t value) {
  // Widened to 64 bits so that -2147483648 can be negated without overflow.
  int64_t magnitude = value;
  bool negative = magnitude < 0;
  if (negative) magnitude = -magnitude;
  ShortString digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude > 0);
  return negative ? "-" + digits : digits;
}

ShortString HexText(uint32_t value, bool dropLeadingZeros) {
  // Zero would give no digits below, and dropping its padding would leave an empty text.
  if (value == 0) return "0";
  static const char kDigits[] = "0123456789ABCDEF";
  // Six digits with leading zeros; a value of 2^24 or more grows to the left so that file
  // names made from it stay unique.
  ShortString text;
  while (value > 0) {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  }
  // 0x1A2B becomes "001A2B"; the size test keeps the unsigned subtraction from wrapping.
  if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
  if (dropLeadingZeros) {
    size_t first = text.find_first_not_of('0');
    text.erase(0, first);
  }
  return text;
}

ShortString PadOrCut(const ShortString& text, size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  return text + ShortString(width - text.size(), ' ');
}

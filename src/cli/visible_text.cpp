/*
 * Turns untrusted bytes into printable text in one pass, and judges whether bytes are text at all.
 * Both public converters share one loop and differ in a flag that decides whether line ends and
 * TAB act as layout or become marks. Bytes of 0x80 and above go through a strict UTF-8 check, and
 * those that fail it are written in hex one at a time.
 */
#include "cli/visible_text.h"

namespace {

// The length of the well-formed UTF-8 sequence at `at` that is not a C1 control, or 0.
size_t Utf8Length(std::string_view bytes, size_t at) {
  // Needs `at` below bytes.size(). C0 and C1 are left out of the lead ranges because they could
  // only start overlong forms.
  const auto lead = static_cast<uint8_t>(bytes[at]);
  size_t length = 0;
  uint32_t code = 0;
  uint32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
    code = code << 6 | (next & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and surrogates (ED A0 80 gives 0xD800).
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;
  return length;
}

std::string Visible(std::string_view bytes, bool lines) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const auto c = static_cast<uint8_t>(bytes[at]);
    if (lines && c == '\r') {
      out += '\n';
      if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    } else if (lines && (c == '\n' || c == '\t')) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += '^';
      // ESC, 0x1B, becomes 0x5B, so it shows as "^[".
      out += static_cast<char>(c + 0x40);
    } else if (c == 0x7F) {
      out += "^?";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const size_t length = Utf8Length(bytes, at); length != 0) {
      out += bytes.substr(at, length);
      // The loop's own ++at steps over the last byte of the sequence.
      at += length - 1;
    } else {
      // Consumes one byte, so the next is judged afresh: C2 9B, a C1 control, comes out as
      // "\xC2\x9B".
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

bool LooksLikeText(std::string_view bytes) {
  size_t odd = 0;
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == 0) return false;
    const bool usual = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A;
    if ((c < 0x20 && !usual) || c == 0x7F) ++odd;
  }
  // With 40 bytes two odd ones pass, with 39 only one; empty input counts as text.
  return odd * 20 <= bytes.size();  // at most one in twenty
}

std::string VisibleText(std::string_view bytes) {
  return Visible(bytes, true);
}

std::string VisibleLine(std::string_view bytes) {
  return Visible(bytes, false);
}

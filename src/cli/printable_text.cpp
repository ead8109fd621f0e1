#include "cli/printable_text.h"

#include "platform/linux/cp437.h"
#include "platform/linux/video_text.h"

namespace {

void AppendGlyph(std::string& out, char byte) {
  AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(byte)));
}

// The length of the well-formed UTF-8 sequence of U+00A0 or above at `at`, or 0. The C1
// controls U+0080 to U+009F are left out: some terminals act on them as on ESC sequences.
size_t Utf8Length(std::string_view bytes, size_t at) {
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
    code = code << 6 | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;
  return length;
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendGlyph(out, c);
  return out;
}

std::string PrintableBody(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '\r') {
      out += '\n';
      if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    } else if (c == '\n' || c == '\t') {
      out += c;
    } else if (const size_t length = Utf8Length(bytes, at); length != 0) {
      out += bytes.substr(at, length);
      at += length - 1;
    } else {
      AppendGlyph(out, c);
    }
  }
  return out;
}

std::string JsonString(std::string_view bytes) {
  // The glyphs hold no control character, so '"' and '\' are all that JSON asks to escape.
  std::string out = "\"";
  for (char c : PrintableText(bytes)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool LooksLikeText(std::string_view bytes) {
  size_t odd = 0;
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == 0) return false;
    const bool usual = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A;
    if ((c < 0x20 && !usual) || c == 0x7F) ++odd;
  }
  return odd * 20 <= bytes.size();  // at most one in twenty
}

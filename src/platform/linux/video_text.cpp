/*
 * Converts the screen's character cells to UTF-8 row by row, then joins the rows between the blank
 * edges.
 */
#include "platform/linux/video_text.h"

#include "platform/linux/cp437.h"
#include "platform/video.h"

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes 0xC3 0xA9: the top bits 3, then the low six bits 0x29.
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string VideoAsText() {
  std::string rows[kScreenRows];
  int first = -1, last = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    // Blankness is judged on the converted character alone, so a coloured space is trimmed too.
    int width = kScreenColumns;
    while (width > 0 && Cp437ToUnicode(gVideo.cells[row][width - 1].character) == U' ') --width;
    for (int column = 0; column < width; ++column) {
      AppendUtf8(rows[row], Cp437ToUnicode(gVideo.cells[row][column].character));
    }
    if (width > 0) {
      if (first < 0) first = row;
      last = row;
    }
  }
  std::string text;
  // On a blank screen first and last are both -1; testing first keeps rows[-1] from being read.
  for (int row = first; first >= 0 && row <= last; ++row) text += rows[row] + "\n";
  return text;
}

/*
 * Turns a coloured pane capture into a grid of cells and compares runs of cells with a PC
 * attribute byte. ParsePaneColours walks the capture once: ApplySgr changes one running pen at
 * each colour sequence, and each character that follows is stored with the pen as it then stands.
 * The pen keeps the ANSI numbering; colours become PC numbers only when a cell is stored, so
 * CellsShow can compare them directly with the parts of the attribute.
 */
#include "pane_colours.h"

#include <cstdlib>

#include "tmux_server.h"

namespace {

// The ANSI colour numbers (red = 1, blue = 4) against the PC's (blue = 1, red = 4).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
  int foreground = -1;  // ANSI numbering, 0-15
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The default, -1, passes through. The bright bit stays out of the table lookup: ANSI 9, bright
// red, gives kPcOfAnsi[1] + 8 = 12.
int PcColour(int ansi) {
  if (ansi < 0) return -1;
  return kPcOfAnsi[ansi & 7] + (ansi >= 8 ? 8 : 0);
}

void ApplySgr(Pen& pen, const std::vector<int>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) {
      pen = Pen{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 5) {
      pen.blink = true;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = code - 30;
    } else if (code == 39) {
      pen.foreground = -1;
    } else if (code >= 40 && code <= 47) {
      pen.background = code - 40;
    } else if (code == 49) {
      pen.background = -1;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen.background = code - 100 + 8;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      // Only the first 16 palette entries have a PC number here; a higher one reads as the
      // default.
      int colour = codes[i + 2] < 16 ? codes[i + 2] : -1;
      (code == 38 ? pen.foreground : pen.background) = colour;
      // Steps over the 5 and the palette index, which would otherwise be read as codes of their
      // own, the 5 as blink.
      i += 2;
    }
  }
}

}  // namespace

PaneColours ParsePaneColours(const std::string& captured) {
  PaneColours pane;
  std::u32string text = FromUtf8(captured);
  // Declared outside the loop because a colour stays in force across line breaks until a code
  // changes it.
  Pen pen;
  pane.rows.emplace_back();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == U'\x1b' && i + 1 < text.size() && text[i + 1] == U'[') {
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == U'm') {
        std::vector<int> codes;
        std::string number;
        for (size_t k = i + 2; k <= end; ++k) {
          if (text[k] == U';' || text[k] == U':' || k == end) {
            // An empty parameter counts as 0, so a bare ESC[m resets the pen.
            codes.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
          } else {
            number += static_cast<char>(text[k]);
          }
        }
        ApplySgr(pen, codes);
      }
      i = end;
      continue;
    }
    if (c == U'\n') {
      pane.rows.emplace_back();
      continue;
    }
    PaneCell cell;
    cell.character = c;
    int foreground = pen.foreground;
    if (pen.bold && foreground >= 0 && foreground < 8) foreground += 8;
    cell.foreground = PcColour(foreground);
    cell.background = PcColour(pen.background);
    cell.blink = pen.blink;
    cell.reverse = pen.reverse;
    pane.rows.back().push_back(cell);
  }
  return pane;
}

PaneCell PaneColours::At(int column, int row) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return PaneCell{};
  const std::vector<PaneCell>& line = rows[static_cast<size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(line.size())) return PaneCell{};
  return line[static_cast<size_t>(column - 1)];
}

PcColours ColoursOfAttribute(unsigned attribute) {
  // Bit 7 is blink, which leaves three bits for the background: 0xCE gives foreground 14,
  // background 4 and blink.
  return {static_cast<int>(attribute & 0x0F), static_cast<int>((attribute >> 4) & 0x07),
          (attribute & 0x80) != 0};
}

bool CellsShow(const PaneColours& pane, int column, int row, int length, unsigned attribute) {
  PcColours wanted = ColoursOfAttribute(attribute);
  for (int c = column; c < column + length; ++c) {
    PaneCell cell = pane.At(c, row);
    int foreground = cell.foreground < 0 ? 7 : cell.foreground;
    int background = cell.background < 0 ? 0 : cell.background;
    // The defaults are filled in before the swap, so a reversed default cell compares as 0x70.
    if (cell.reverse) std::swap(foreground, background);
    if (foreground != wanted.foreground || background != wanted.background ||
        cell.blink != wanted.blink) {
      return false;
    }
  }
  return true;
}

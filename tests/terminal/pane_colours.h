// The colours of a pane's cells, read back from `capture-pane -e`. Colours are the PC's 16
// (0-15, 8-15 the bright ones); a bright foreground drawn as a base colour with bold (as on
// an 8-colour terminal) reads as the bright colour, so both kinds of terminal compare alike.
#pragma once

#include <string>
#include <vector>

struct PaneCell {
  char32_t character = U' ';
  int foreground = -1;  // -1: the terminal's default
  int background = -1;
  bool blink = false;
  bool reverse = false;
};

struct PaneColours {
  std::vector<std::vector<PaneCell>> rows;

  // The cell at (column, row), counted from 1; a default blank cell outside what was captured.
  PaneCell At(int column, int row) const;
};

PaneColours ParsePaneColours(const std::string& captured);

// The PC attribute byte's colours as a cell shows them: foreground, background, blink.
struct PcColours {
  int foreground;
  int background;
  bool blink;
};
PcColours ColoursOfAttribute(unsigned attribute);

// True when every cell from `column` to `column + length - 1` of `row` shows `attribute`
// (a default foreground counts as light grey, a default background as black).
bool CellsShow(const PaneColours& pane, int column, int row, int length, unsigned attribute);

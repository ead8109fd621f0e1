// How a PC text attribute looks on a curses terminal: colours and video attributes for each
// of the three kinds of terminal the presenter tells apart.
#pragma once

#include <cstdint>

#include "platform/video.h"

enum class ColourMode {
  kMonochrome,  // no colours: the attributes of the monochrome adapter
  kEight,       // 8 colours: bright foregrounds as the base colour in bold
  kSixteen,     // 16 colours or more: bright foregrounds as colours 8-15
};

struct CellStyle {
  int pair = 0;        // colour pair number; 0 is light grey on black
  int foreground = 7;  // curses colour numbers of the pair
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // drawn as a blank
};

CellStyle StyleOf(TextAttribute attribute, ColourMode mode);

// The colour pairs a mode needs, numbered 0 up to this count less one.
int PairCount(ColourMode mode);
// The colours of pair `pair` of `mode` (the inverse of StyleOf's numbering).
void PairColours(ColourMode mode, int pair, int& foreground, int& background);

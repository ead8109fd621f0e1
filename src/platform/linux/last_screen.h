// What the terminal keeps of the program's screen once curses has handed it back (at the end,
// and while a child program runs): the cells at their rows and columns, in their colours and
// blink, and the cursor where the program left it, so the shell's prompt comes where a PC's
// would.
#pragma once

#include <string>

#include "platform/linux/cell_style.h"

// Output for the terminal curses has just ended on, in its own terminfo sequences, with the
// attributes of `mode`. With `scrollAway` (curses drew on a screen of its own, which is gone)
// what the terminal shows goes up into its history first and gVideo is drawn on the emptied
// screen; without it the screen still shows gVideo and only the cursor is put back. Empty when
// the terminal cannot address the cursor or gVideo does not fit on it.
std::string LastScreenOutput(ColourMode mode, bool scrollAway, int screenRows, int screenColumns);

// The DOS shell of F10: the operator's command interpreter runs on the terminal, then the
// screen and the attribute come back as they were.
#pragma once

#include "screen/text.h"

// Runs $COMSPEC, else $SHELL, else /bin/sh, after a screen that says how to return to
// `programName`. Leaves the console window at the full screen.
void DosShell(const ShortString& programName);

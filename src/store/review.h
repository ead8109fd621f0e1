// Review of the local directory file (load, drop repeats, sort, list into the scroll-back) and
// its rebuild without repeats and without old entries.
#pragma once

#include "screen/text.h"

// The satellite's directory file: its base callsign and ".DIR" (worked out afresh each time,
// so a change of satellite takes effect at once).
ShortString DirectoryFileBase();

// True when the index was filled and listed.
bool ReviewDirectory();
void RebuildDirectory();

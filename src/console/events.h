// The catalogue of operator messages written into the terminal window.
#pragma once

#include <cstdint>

#include "screen/text.h"

using EventCode = uint16_t;

// Writes the message of `code` at the cursor of the current window in its attribute; a code
// not in the catalogue writes nothing.
void ShowEvent(EventCode code, const ShortString& argument = "");

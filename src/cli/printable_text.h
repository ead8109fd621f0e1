// Texts from the satellite (titles, callsigns) as the subcommands print them. They are bytes of
// the PC's code page 437 and may hold anything; printed, each byte becomes the UTF-8 of the
// glyph the station's screen shows for it, so no control character or escape sequence from
// outside ever reaches the user's terminal or a script's input.
#pragma once

#include <string>

#include "screen/text.h"

std::string PrintableText(const ShortString& text);
// PrintableText as a JSON string, quotes included.
std::string JsonString(const ShortString& text);

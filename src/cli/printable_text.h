// Satellite text as the subcommands print it. Everything in a satellite file is outside data
// and may hold any byte; printed, none of it reaches the user's terminal or a script's input
// as a control character or part of an escape sequence (C1 controls and malformed UTF-8
// included), and every output is well-formed UTF-8.
//
// Two rules, one for each kind of text:
// - header texts (titles, callsigns, keywords, file names, wherever a subcommand prints them):
//   each byte the glyph the station's screen shows for it (code page 437), so a title reads
//   the same on the screen, in `list` and in `show`, and each byte takes one column;
// - a body shown as text: its lines (CR LF, a lone CR and LF each end one) and tabs, its
//   well-formed UTF-8 as the characters it spells, and every other byte as in a header text.
#pragma once

#include <string>
#include <string_view>

std::string PrintableText(std::string_view bytes);
std::string PrintableBody(std::string_view bytes);
// PrintableText as a JSON string, quotes included.
std::string JsonString(std::string_view bytes);

// True for a body a person would read: no NUL byte and few other control characters.
bool LooksLikeText(std::string_view bytes);

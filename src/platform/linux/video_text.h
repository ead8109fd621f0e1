// The video memory as plain UTF-8 text, for what stays in the terminal after the program.
#pragma once

#include <string>

// The rows of gVideo from the first to the last that is not blank, each without its trailing
// blanks and with a line end ("\n"); empty when the whole screen is blank.
std::string VideoAsText();

// Appends the UTF-8 form of `codePoint`.
void AppendUtf8(std::string& text, char32_t codePoint);

// Satellite text made safe for a terminal: control characters shown as visible marks, never
// sent raw, so a title or a body cannot move the cursor, change colours or retitle the window.
#pragma once

#include <string>
#include <string_view>

// True for text a person would read: no NUL byte and few other control characters.
bool LooksLikeText(std::string_view bytes);
// Lines of text: CR LF and a lone CR end a line as LF does; TAB stays; every other control
// character becomes "^X" (DEL "^?"); bytes of well-formed UTF-8 stay, except the C1 controls
// U+0080 to U+009F; every other byte of 0x80 and above becomes "\xNN".
std::string VisibleText(std::string_view bytes);
// The same for one line: CR, LF and TAB are marks too.
std::string VisibleLine(std::string_view bytes);

// The body of a message written in the user's editor, as mail programs do it: $VISUAL, else
// $EDITOR, on a new private temporary file that is removed afterwards.
#pragma once

#include <string>

// False, with `error` saying why, when no editor is set, it could not run or it failed.
[[nodiscard]] bool EditMessage(std::string& body, std::string& error);

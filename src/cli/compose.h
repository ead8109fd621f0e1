// orblink compose: a message for upload, NAME.OUT in the station folder, made of a PACSAT file
// header with every item a server needs and the body from a file, standard input or an editor.
#pragma once

#include <string>
#include <vector>

#include "cli/command_io.h"

extern const char kComposeUsage[];
int RunCompose(const std::vector<std::string>& arguments, CommandIo& io);

// orblink show: a satellite file's PACSAT file header item by item, the checks of the file
// against it, and its body, unpacked where it is compressed.
#pragma once

#include <string>
#include <vector>

#include "cli/command_io.h"

extern const char kShowUsage[];
int RunShow(const std::vector<std::string>& arguments, CommandIo& io);

// orblink show: a satellite file's PACSAT file header item by item, the checks of the file
// against it, and its body, unpacked where it is compressed.
#pragma once

#include <span>

#include "cli/arguments.h"
#include "cli/command_io.h"

extern const char kShowUsage[];
std::span<const OptionSpec> ShowOptions();
int RunShow(const ParsedArguments& arguments, CommandIo& io);

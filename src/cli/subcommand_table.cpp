// The table of subcommands: add a command here and nowhere else.
#include "cli/subcommands.h"

std::span<const Subcommand> Subcommands() {
  return {};
}

// The table of subcommands: add a command here and nowhere else.
#include "cli/compose.h"
#include "cli/show.h"
#include "cli/subcommands.h"

std::span<const Subcommand> Subcommands() {
  // Made at the first call, after every constant it refers to.
  static const Subcommand kSubcommands[] = {
      {"compose", "make a message for upload, NAME.OUT, with its PACSAT file header", kComposeUsage,
       ComposeOptions(), RunCompose},
      {"show", "show a file's PACSAT file header, its checks and its body", kShowUsage,
       ShowOptions(), RunShow},
  };
  return kSubcommands;
}

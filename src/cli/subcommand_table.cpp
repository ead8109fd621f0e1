// The table of subcommands: add a command here and nowhere else.
#include "cli/compose.h"
#include "cli/list_command.h"
#include "cli/queue_command.h"
#include "cli/show.h"
#include "cli/subcommands.h"

namespace {

// Each row gives the name typed, the summary and usage for the help texts, and the function to
// run; the program help lists rows in this order.
constexpr Subcommand kSubcommands[] = {
    {"compose", "make a message for upload, NAME.OUT, with its PACSAT file header", kComposeUsage,
     RunCompose},
    {"show", "show a file's PACSAT file header, its checks and its body", kShowUsage, RunShow},
    {"list", "list the local directory and what this folder holds of each file", kListUsage,
     RunList},
    {"queue", "queue downloads for F2 by file number, or every file for MYCALL", kQueueUsage,
     RunQueue},
};

}  // namespace

// The span points at static storage and stays valid.
std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

// Whether the subcommands' standard input is a terminal (a person typing) or a file or pipe.
#include <unistd.h>

#include "platform/linux/linux_platform.h"

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

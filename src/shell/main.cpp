// The program's entry: the real platform services of Linux, then the program.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  std::unique_ptr<Process> process = MakeLinuxProcess();
  std::unique_ptr<Terminal> terminal = MakeCursesTerminal();
  if (terminal == nullptr) {
    std::fprintf(stderr, "orblink: standard input and output must be a terminal\n");
    return 1;
  }
  std::unique_ptr<Clock> clock = MakeRealClock();
  std::unique_ptr<Files> files = MakeStationFolder(".");
  gPlatform.process = process.get();
  gPlatform.terminal = terminal.get();
  gPlatform.clock = clock.get();
  gPlatform.files = files.get();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int code = RunOrblink(arguments);
  gPlatform.process->Exit(code);
}

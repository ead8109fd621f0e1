// The program's entry: a subcommand (compose, show, ...) when the first argument names one,
// else the station with the real platform services of Linux.
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "platform/linux/linux_platform.h"
#include "shell/lifecycle.h"

namespace {

// The subcommands work in the station folder with the usual signals and no curses screen.
int RunSubcommand(const std::vector<std::string>& arguments) {
  std::unique_ptr<Process> process = MakeLinuxProcess(false);
  std::unique_ptr<Clock> clock = MakeRealClock();
  std::unique_ptr<Files> files = MakeStationFolder(".");
  gPlatform.process = process.get();
  gPlatform.clock = clock.get();
  gPlatform.files = files.get();
  CommandIo io{std::cin, std::cout, std::cerr, StandardInputIsTerminal(),
               static_cast<int64_t>(std::time(nullptr))};
  const int code = RunCommandLine(arguments, Subcommands(), io);
  std::cout.flush();
  gPlatform = Platform{};
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!StartsStation(arguments)) return RunSubcommand(arguments);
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
  int code = RunOrblink(arguments);
  gPlatform.process->Exit(code);
}

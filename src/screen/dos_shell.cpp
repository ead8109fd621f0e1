#include "screen/dos_shell.h"

#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/dos.h"

namespace {

std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string value;
    if (GetEnvironment(name, value) && !value.empty()) return value;
  }
  return "/bin/sh";
}

}  // namespace

void DosShell(const ShortString& programName) {
  SaveAttribute();
  PushScreen();
  SetConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  gConsole.attribute = 0x07;
  ClearWindow();
  WriteLine("Type the EXIT command to return to " + programName);
  // The message must be on the terminal before it is handed over to the interpreter.
  gPlatform.terminal->Refresh(true);
  // An interpreter that cannot be started returns at once; the screen comes back all the same.
  static_cast<void>(ExecuteProgram(CommandInterpreter(), {}));
  PopScreen();
  RestoreAttribute();
}

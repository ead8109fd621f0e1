// The DOS services that are not files: the PC clock, the environment, running a program, and
// the printer channel.
#include "platform/platform.h"
#include "shell/dos.h"

namespace {
Files::Handle gPrinter = Files::kNoHandle;
}  // namespace

DateTime GetDateTime() {
  return gPlatform.clock->LocalTime();
}

bool GetEnvironment(const std::string& name, std::string& value) {
  return gPlatform.process->GetEnv(name, value);
}

bool ExecuteProgram(const std::string& program, const std::vector<std::string>& arguments) {
  gPlatform.terminal->Suspend();
  int status = gPlatform.process->RunProgram(program, arguments);
  gPlatform.terminal->Resume();
  return status >= 0;
}

void OpenPrinter() {
  if (gPrinter != Files::kNoHandle) return;
  if (gPlatform.files->OpenPrinter(gPrinter) != kFileOk) gPrinter = Files::kNoHandle;
}

int PrinterWriteLine(const ShortString& text) {
  if (gPrinter == Files::kNoHandle) {
    OpenPrinter();  // a printer switched on since start-up is found now
    if (gPrinter == Files::kNoHandle) return kDriveNotReady;
  }
  std::string line = VisibleText(text) + "\r\n";
  int result =
      gPlatform.files->Write(gPrinter, reinterpret_cast<const uint8_t*>(line.data()), line.size());
  // The printer has a message of its own; its reason is not the disk's.
  gPlatform.files->TakeFailureReason();
  return result;
}

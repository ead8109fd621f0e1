/*
 * Sends the lines of one marked section of ORBLINK.CNF to the TNC, each ended by a carriage return
 * and followed by a pause and DrainTnc. Without the file it returns before the TNC mode is
 * touched.
 */
#include "shell/command_section.h"

#include "platform/platform.h"
#include "serial/serial_port.h"
#include "shell/dos.h"
#include "tnc/tnc_modes.h"

namespace {
constexpr size_t kSectionLineLength = 80;
}  // namespace

void SendCommandSection(const ShortString& marker) {
  TextFile file;
  if (OpenTextRead(file, "ORBLINK.CNF") != kFileOk) return;
  SetTncMode(TncMode::kCommandOnly);
  bool inSection = false;
  ShortString line;
  while (ReadTextLine(file, kSectionLineLength, line)) {
    if (inSection) {
      if (UpperCase(line) == "*** END_CMD_SETUP") {
        inSection = false;
      } else if (line.empty() || line[0] != '#') {
        WriteTextEcho(line + "\r");
        gPlatform.clock->DelayMs(50);
        DrainTnc();
      }
    }
    // Tested after the sending step, so the marker line itself is not sent. Only the line is
    // upper-cased: a marker with lower-case letters never matches.
    if (UpperCase(line) == marker) inSection = true;
  }
  gPlatform.clock->DelayMs(500);
  static_cast<void>(CloseText(file));
}

// What the TNC does with each byte from the station, by mode: in command mode it edits and
// echoes a line and runs it at the carriage return; in converse mode typed lines go to the link;
// in transparent mode every byte goes to the link unchanged. XON and XOFF are flow control,
// never data, while XFLOW is on. A break outside command mode, and Ctrl-C outside transparent
// mode, give the prompt.
#include "softtnc/soft_tnc.h"

namespace {

constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr size_t kLineLimit = 255;

// Line editing shared by command and converse mode; true at the end of a line.
bool EditLine(SoftTnc& tnc, uint8_t byte) {
  const bool echo = SoftTncSettingOn(tnc, "ECHO");
  if (byte == '\r') {
    if (echo) SoftTncEmit(tnc, SoftTncLineEnd(tnc));
    return true;
  }
  if (byte == kBackspace || byte == kDelete) {
    if (!tnc.line.empty()) {
      tnc.line.pop_back();
      if (echo) SoftTncEmit(tnc, "\b \b");
    }
    return false;
  }
  if (byte < 0x20) return false;  // other control characters, line feed included
  if (tnc.line.size() < kLineLimit) {
    tnc.line += static_cast<char>(byte);
    if (echo) SoftTncEmit(tnc, std::string(1, static_cast<char>(byte)));
  }
  return false;
}

void CommandByte(SoftTnc& tnc, uint8_t byte) {
  if (byte == kCtrlC) {
    tnc.line.clear();
    SoftTncPrompt(tnc, true);
    return;
  }
  if (!EditLine(tnc, byte)) return;
  const std::string line = tnc.line;
  tnc.line.clear();
  SoftTncExecuteLine(tnc, line);
}

void ConverseByte(SoftTnc& tnc, uint8_t byte) {
  if (byte == kCtrlC) {
    tnc.mode = SoftTncMode::kCommand;
    tnc.line.clear();
    SoftTncPrompt(tnc, true);
    return;
  }
  if (!EditLine(tnc, byte)) return;
  const std::string line = tnc.line;
  tnc.line.clear();
  tnc.converseLines.push_back(line);
  if (tnc.link == SoftTncLinkPhase::kConnected) tnc.radio->Send(line + "\r");
}

void TransparentByte(SoftTnc& tnc, uint8_t byte) {
  tnc.transparentBytes += static_cast<char>(byte);
  if (tnc.link == SoftTncLinkPhase::kConnected) {
    tnc.radio->Send(std::string(1, static_cast<char>(byte)));
  }
}

}  // namespace

void SoftTncByte(SoftTnc& tnc, uint8_t byte) {
  tnc.receivedBytes += static_cast<char>(byte);
  if (SoftTncSettingOn(tnc, "XFLOW") && (byte == kXon || byte == kXoff)) {
    tnc.station->StationFlow(byte == kXoff);
    return;
  }
  if (tnc.options.silent) return;
  switch (tnc.mode) {
    case SoftTncMode::kCommand:
      CommandByte(tnc, byte);
      break;
    case SoftTncMode::kConverse:
      ConverseByte(tnc, byte);
      break;
    case SoftTncMode::kTransparent:
      TransparentByte(tnc, byte);
      break;
  }
}

void SoftTncBreakEnded(SoftTnc& tnc) {
  if (tnc.options.silent) return;
  // A break is the way out of converse and transparent mode; in command mode it does nothing.
  if (tnc.mode == SoftTncMode::kCommand) return;
  tnc.mode = SoftTncMode::kCommand;
  tnc.line.clear();
  SoftTncPrompt(tnc, true);
}

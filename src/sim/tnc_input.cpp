// What the TNC does with each byte from the station, by mode: in command mode it edits and
// echoes a line and runs it at the carriage return; in converse mode typed lines go to the link;
// in transparent mode every byte goes to the link unchanged. XON and XOFF are flow control,
// never data, while XFLOW is on. A break outside command mode, and Ctrl-C outside transparent
// mode, give the prompt.
#include "sim/sim_parts.h"

namespace {

constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr size_t kLineLimit = 255;

// Line editing shared by command and converse mode; true at the end of a line.
bool EditLine(SimWorld& world, uint8_t byte) {
  SimTnc& tnc = world.tnc;
  const bool echo = TncSettingOn(world, "ECHO");
  if (byte == '\r') {
    if (echo) TncEmit(world, TncLineEnd(world));
    return true;
  }
  if (byte == kBackspace || byte == kDelete) {
    if (!tnc.line.empty()) {
      tnc.line.pop_back();
      if (echo) TncEmit(world, "\b \b");
    }
    return false;
  }
  if (byte < 0x20) return false;  // other control characters, line feed included
  if (tnc.line.size() < kLineLimit) {
    tnc.line += static_cast<char>(byte);
    if (echo) TncEmit(world, std::string(1, static_cast<char>(byte)));
  }
  return false;
}

void CommandByte(SimWorld& world, uint8_t byte) {
  if (byte == kCtrlC) {
    world.tnc.line.clear();
    TncPrompt(world, true);
    return;
  }
  if (!EditLine(world, byte)) return;
  const std::string line = world.tnc.line;
  world.tnc.line.clear();
  TncExecuteLine(world, line);
}

void ConverseByte(SimWorld& world, uint8_t byte) {
  if (byte == kCtrlC) {
    world.tnc.mode = SimTncMode::kCommand;
    world.tnc.line.clear();
    TncPrompt(world, true);
    return;
  }
  if (!EditLine(world, byte)) return;
  const std::string line = world.tnc.line;
  world.tnc.line.clear();
  world.tnc.converseLines.push_back(line);
  if (world.tnc.link == SimLinkPhase::kConnected) RadioUplinkBytes(world, line + "\r");
}

void TransparentByte(SimWorld& world, uint8_t byte) {
  world.tnc.transparentBytes += static_cast<char>(byte);
  if (world.tnc.link == SimLinkPhase::kConnected) {
    RadioUplinkBytes(world, std::string(1, static_cast<char>(byte)));
  }
}

}  // namespace

void TncReceiveByte(SimWorld& world, uint8_t byte) {
  ++world.stats.bytesFromStation;
  world.tnc.receivedBytes += static_cast<char>(byte);
  if (TncSettingOn(world, "XFLOW") && (byte == kXon || byte == kXoff)) {
    world.line.xoff = byte == kXoff;
    if (!world.line.xoff) ReleaseStationOutput(world);
    return;
  }
  if (world.config.faults.tncSilent) return;
  switch (world.tnc.mode) {
    case SimTncMode::kCommand:
      CommandByte(world, byte);
      break;
    case SimTncMode::kConverse:
      ConverseByte(world, byte);
      break;
    case SimTncMode::kTransparent:
      TransparentByte(world, byte);
      break;
  }
}

void TncBreakEnded(SimWorld& world) {
  if (world.config.faults.tncSilent) return;
  // A break is the way out of converse and transparent mode; in command mode it does nothing.
  if (world.tnc.mode == SimTncMode::kCommand) return;
  world.tnc.mode = SimTncMode::kCommand;
  world.tnc.line.clear();
  TncPrompt(world, true);
}

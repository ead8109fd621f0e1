/*
 * Types commands to the TNC, waiting for its prompt after each command of a row, while the waits
 * pass incoming bytes on to the link monitor. SetTncMode enters command mode before it types
 * anything. The monitor can call SetTncMode(kConnect) from inside a wait, when an awaited "OPEN "
 * line ends, so these functions can be entered again while one of them is still waiting.
 */
#include "tnc/tnc_modes.h"

#include <initializer_list>

#include "console/main_screen.h"
#include "ftl0/session.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "serial/serial_port.h"
#include "shell/settings.h"
#include "tnc/link_monitor.h"

namespace {

struct TncModeRow {
  TncMode mode;
  std::initializer_list<const char*> commands;
};

// The command rows, sent as they stand, letter case and abbreviations included.
const TncModeRow kTncModeRows[] = {
    {TncMode::kStartupModes, {"conmode trans\r", "full on\r", "cono of\r", "mon on\r"}},
    {TncMode::kRestoreModes, {"conmode conver\r", "full of\r", "cono of\r", "mon of\r"}},
    {TncMode::kTerminalModes, {"conmode conver\r", "cono on\r", "mon on\r"}},
    {TncMode::kServerModes, {"conmode transp\r", "cono of\r", "mon on\r", "ful on\r"}},
    {TncMode::kMonitorOff, {"mon of\r"}},
    {TncMode::kMonitorOn, {"mon on\r"}},
};

void SendRow(TncMode mode) {
  for (const TncModeRow& row : kTncModeRows) {
    if (row.mode != mode) continue;
    for (const char* command : row.commands) {
      WriteTextEcho(command);
      WaitForPrompt();
    }
  }
}

}  // namespace

void EnterCommandMode() {
  SendBreak();
  WriteText("\x03");
  gPlatform.clock->DelayMs(50);
  WaitForPrompt();
}

// Takes at most one byte per 1 ms pass and compares the whole text since the last CR, so "cmd:"
// counts only at the start of a line. Gives up after 501 passes without telling the caller.
void WaitForPrompt() {
  ShortString received;
  int passes = 0;
  do {
    if (ByteAvailable()) {
      HandleReceivedByte();
      uint8_t byte = gLinkState.lastReceivedByte;
      if (received.size() < kShortStringMax) received += UpperCase(ShortString(1, byte));
      if (byte == '\r') received.clear();
    }
    ++passes;
    gPlatform.clock->DelayMs(1);
  } while (received != "CMD:" && passes <= kPromptWaitPasses);
}

bool WaitForByte() {
  for (int waited = 0; waited < kByteWaitMs && !ByteAvailable(); ++waited) {
    gPlatform.clock->DelayMs(1);
  }
  if (!ByteAvailable()) return false;
  HandleReceivedByte();
  return true;
}

void DrainTnc() {
  while (WaitForByte()) {
  }
}

void SetTncMode(TncMode mode) {
  EnterCommandMode();
  switch (mode) {
    case TncMode::kCommandOnly:
      return;
    case TncMode::kDisconnect:
      if (gSession.connected && !gSession.terminalMode) {
        // Start the disconnect on a fresh line below the FTL0 output, if there is room.
        GotoXY(1, WhereY() + 2);
      }
      WriteTextEcho("Disconn\r");
      WaitForPrompt();
      return;
    case TncMode::kConnect:
      // Old output is handled first, so that it is not mixed with the answers to the connect.
      DrainTnc();
      ShowLinkField(kLinkConnect, kAttributeLinkBlink);
      WriteTextEcho("connect " + gSettings.satelliteCallsign + "\r");
      // No prompt wait follows; from here on the link monitor reads the TNC's lines for BUSY and
      // CONNECTED TO.
      gLinkState.connectRequested = true;
      return;
    default:
      SendRow(mode);
      return;
  }
}

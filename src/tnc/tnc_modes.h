// The TNC is driven through its own command interpreter: break into command mode, wait for its
// "cmd:" prompt, and type the commands of one of nine fixed rows, each echoed in the terminal
// area. Every wait hands the bytes that arrive to HandleReceivedByte, so the TNC's answers are
// shown and an FTL0 byte arriving meanwhile still reaches the packet receiver.
#pragma once

enum class TncMode {
  kCommandOnly = 1,
  kStartupModes,
  kRestoreModes,
  kTerminalModes,
  kServerModes,
  kDisconnect,
  kConnect,
  kMonitorOff,
  kMonitorOn,
};

constexpr int kPromptWaitPasses = 500;
constexpr int kByteWaitMs = 150;

void SetTncMode(TncMode mode);
void EnterCommandMode();
void WaitForPrompt();
// True when a byte arrived (and was handled) within 150 ms.
bool WaitForByte();
// Calls WaitForByte until the TNC has sent nothing for 150 ms.
void DrainTnc();

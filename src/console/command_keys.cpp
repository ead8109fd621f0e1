// printerEcho (listing lines also go to the printer) and reviewReloadNeeded (the next review
// loads the directory file again) are owned here; the key table says which key does what in
// which state.
#include "console/command_keys.h"

#include "console/events.h"
#include "console/help.h"
#include "console/main_screen.h"
#include "console/scrollback.h"
#include "ftl0/directory_request.h"
#include "ftl0/download.h"
#include "ftl0/session.h"
#include "ftl0/upload.h"
#include "screen/console.h"
#include "screen/dos_shell.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"
#include "store/review.h"
#include "store/stamps.h"
#include "store/transfer_files.h"
#include "tnc/link_monitor.h"
#include "tnc/tnc_modes.h"

bool printerEcho = false;
bool reviewReloadNeeded = true;

void AbortAndDisconnect() {
  CloseTransferFiles();
  // With a link up the request flags are left alone; without one they are cleared here, so that no
  // pending request outlives the ESC.
  if (!gSession.connected) {
    gSession.directoryRequested = false;
    gSession.downloadRequested = false;
    gSession.uploadRequested = false;
  }
  ShowLinkField(kLinkStandby, kAttributeLink);
  gLinkState.connectRequested = false;
  gLinkState.waitingForOpen = false;
  // The operator's ESC always reaches the TNC, even when the session is already ending.
  gSession.sessionEnding = true;
  SetTncMode(TncMode::kDisconnect);
}

namespace {

// Taken when not connected rather than when idle: terminal mode itself counts as busy, so an
// idle-only key could switch it on but not off again.
void ToggleTerminalMode() {
  gSession.terminalMode = !gSession.terminalMode;
  SetTncMode(TncMode::kDisconnect);
  if (gSession.terminalMode) {
    ShowModeField(kModeTerminal);
    SetTncMode(TncMode::kTerminalModes);
  } else {
    ShowModeField(kModeServer);
    SetTncMode(TncMode::kServerModes);
  }
}

// The shell may leave anything on the screen, so everything is redrawn, status line included. The
// cursor is put back after that, because the redraw moves it. Monitoring stays off throughout.
void DosGateway() {
  SetTncMode(TncMode::kMonitorOff);
  SaveCursorPosition();
  DosShell("ORBLINK");
  DrawMainScreen(kMainKeyBar, true);
  RestoreCursorPosition();
  SetTncMode(TncMode::kMonitorOn);
}

void TogglePrinterEcho() {
  printerEcho = !printerEcho;
  ShowPrinterField(printerEcho);
}

// Shows the directory listing in the scrollback viewer, with monitoring off so that it can own the
// terminal area, then rebuilds the main screen.
void ReviewListing() {
  SetTncMode(TncMode::kMonitorOff);
  SaveCursorPosition();
  ShowModeField(kModeReview);
  // The status line is not redrawn here: DrawMainScreen would write TERMINAL or SERVER over the
  // REVIEW field just shown.
  DrawMainScreen(kReviewKeyBar, false);
  RestoreCursorPosition();
  HideCursor();
  if (!reviewReloadNeeded) {
    DrawMainScreen(kListingHeader, false);
    // The scrollback still holds the listing from an earlier review, so the file is not read
    // again.
    ReviewScrollback();
  } else if (ReviewDirectory()) {
    // Cleared only after success, so a failed load is tried again at the next F5.
    reviewReloadNeeded = false;
    DrawMainScreen(kListingHeader, false);
    ReviewScrollback();
  }
  // Redrawing the status line puts the real mode back in place of REVIEW, and the window grows
  // again from rows 2-22 to 1-22.
  DrawMainScreen(kMainKeyBar, true);
  // Moves to the bottom row and ends the line, so later messages follow what the review left
  // instead of starting at the old cursor.
  GotoXY(1, 22);
  WriteLine();
  ShowCursor();
  SetTncMode(TncMode::kMonitorOn);
}

// Asks for a callsign and stores it in upper case; an empty answer keeps the old one. Both ways
// out turn monitoring on again.
void ChangeSatellite() {
  ShortString previous = gSettings.satelliteCallsign;
  SetTncMode(TncMode::kMonitorOff);
  OpenModeWindow("CHANGE SATELLITE");
  ShowEvent(kSatellitePromptEvent);
  ShortString typed = ReadLine(20);
  CloseModeWindow();
  gSettings.satelliteCallsign = UpperCase(typed);
  if (gSettings.satelliteCallsign.empty()) {
    gSettings.satelliteCallsign = previous;
    SetTncMode(TncMode::kMonitorOn);
    return;
  }
  // The three spaces wipe the tail of an old callsign up to three characters longer.
  ShowSatelliteField(gSettings.satelliteCallsign + "   ");
  // The listing loaded before belongs to the previous satellite.
  reviewReloadNeeded = true;
  SetTncMode(TncMode::kMonitorOn);
}

// Raises a flag and returns; nothing is torn down here.
void Exit() {
  SetTncMode(TncMode::kDisconnect);
  quitRequested = true;
}

// When a key's command may run. A key refused under kTerminalMode or kNotConnected is ignored
// silently; one refused under kIdle beeps.
enum class Taken { kAlways, kTerminalMode, kNotConnected, kIdle };

struct CommandKey {
  KeyCode key;
  Taken taken;
  void (*command)();
};

// Searched from the top, and the first row with the key decides, so a key belongs in one row. The
// lambdas capture nothing, which lets them convert to plain function pointers.
const CommandKey kCommandKeys[] = {
    {keys::kEscape, Taken::kAlways, AbortAndDisconnect},
    {keys::kAltB, Taken::kTerminalMode, SendBreak},
    {keys::kAltH, Taken::kAlways, ShowHelpScreen},
    {keys::kAltD, Taken::kAlways, [] { gSettings.connectedOnDcd = !gSettings.connectedOnDcd; }},
    {keys::kAltT, Taken::kNotConnected, ToggleTerminalMode},
    {keys::kF10, Taken::kNotConnected, DosGateway},
    {keys::kAltR, Taken::kIdle, RebuildDirectory},
    {keys::kAltX, Taken::kIdle, Exit},
    {keys::kF1, Taken::kIdle, RequestDirectory},
    {keys::kF2, Taken::kIdle, ChooseDownload},
    {keys::kF3, Taken::kIdle, ChooseUpload},
    {keys::kF4, Taken::kIdle, TogglePrinterEcho},
    {keys::kF5, Taken::kIdle, ReviewListing},
    {keys::kF6, Taken::kIdle, [] { AdjustRequestStamp("ORTIME.ALL"); }},
    {keys::kF7, Taken::kIdle, [] { AdjustRequestStamp("ORTIME.MY"); }},
    {keys::kF8, Taken::kIdle, [] { AdjustRequestStamp("ORTIME.BUL"); }},
    {keys::kF9, Taken::kIdle, ChangeSatellite},
};

}  // namespace

// Sets the flags only; the printer field on the screen is not redrawn.
void ResetCommandKeys() {
  printerEcho = false;
  reviewReloadNeeded = true;
}

bool ProgramBusy() {
  return gSession.connected || gSession.terminalMode || gLinkState.connectRequested;
}

void HandleCommandKey() {
  // The key is used up even when its command is then refused.
  KeyCode key = GetKey();
  for (const CommandKey& entry : kCommandKeys) {
    if (entry.key != key) continue;
    // Every case returns, so a key in the table is not also sent as typed text: ESC in terminal
    // mode disconnects and does not reach the far end as a character.
    switch (entry.taken) {
      case Taken::kAlways:
        entry.command();
        return;
      case Taken::kTerminalMode:
        if (gSession.terminalMode) entry.command();
        return;
      case Taken::kNotConnected:
        if (!gSession.connected) entry.command();
        return;
      case Taken::kIdle:
        if (ProgramBusy()) {
          ErrorBeep();
        } else {
          entry.command();
        }
        return;
    }
  }
  if (key >= keys::kExtended) {
    // Any other extended key belongs to the idle group and does nothing.
    if (ProgramBusy()) ErrorBeep();
    return;
  }
  // Extended keys have returned by now, so the narrowing applies to plain ones. Outside terminal
  // mode a plain key is dropped without a beep.
  if (gSession.terminalMode) SendTypedKey(static_cast<uint8_t>(key));
}

#include "tnc/link_monitor.h"

#include "console/events.h"
#include "console/main_screen.h"
#include "ftl0/directory_request.h"
#include "ftl0/download_check.h"
#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "ftl0/session_watchdog.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "serial/serial_port.h"
#include "shell/settings.h"
#include "store/header_decoder.h"
#include "store/transfer_files.h"
#include "tnc/tnc_modes.h"

LinkState gLinkState;

namespace {

// More than a few seconds of the line's bytes: what exceeds it is no session's start.
constexpr size_t kHeldBytesMax = kReceiveRingSize;

void RouteByte(uint8_t byte);

// The held bytes in the order they came: to the FTL0 receiver once the link is up, otherwise
// to the terminal area.
void ReleaseHeldBytes() {
  std::string held;
  held.swap(gLinkState.heldBytes);
  gLinkState.holdingSessionStart = false;
  for (char c : held) RouteByte(static_cast<uint8_t>(c));
}

// The carrier did not come in time, the connect was given up, or the operator took the TNC.
bool HoldIsOver() {
  return gSession.terminalMode || !gLinkState.connectRequested ||
         gPlatform.clock->NowMs() - gLinkState.holdStartMs >= kSessionStartHoldMs;
}

void StartHoldingIfConnected() {
  if (!gLinkState.connectRequested || gSession.terminalMode) return;
  if (gLinkState.tncLine.find("CONNECTED TO") == ShortString::npos) return;
  gLinkState.holdingSessionStart = true;
  gLinkState.holdStartMs = gPlatform.clock->NowMs();
}

// A byte for the terminal area, where the TNC's text is watched.
void ShowTncByte(uint8_t byte) {
  if (gLinkState.tncLine.size() < kShortStringMax) {
    gLinkState.tncLine += UpperCase(ShortString(1, static_cast<char>(byte)));
  }
  if (byte == '\r') {
    WriteLine();
    if (gLinkState.connectRequested && gLinkState.tncLine.find("BUSY") != ShortString::npos) {
      gLinkState.waitingForOpen = true;
      ShowLinkField(kLinkWaiting, kAttributeLinkBlink);
    }
    if (gLinkState.waitingForOpen && gLinkState.tncLine.compare(0, 5, "OPEN ") == 0) {
      gLinkState.waitingForOpen = false;
      SetTncMode(TncMode::kConnect);
    }
    StartHoldingIfConnected();
    gLinkState.tncLine.clear();
  } else if (byte == 0x07) {
    WriteString("^G");
  } else {
    WriteChar(byte);
  }
}

// A byte of the TNC's own text at the start of a session: the server's first packet, its login
// response, begins with its length (5), never with the CR, LF or "*" of a TNC's line.
bool TncTextBeforeFirstPacket(uint8_t byte) {
  if (!gLinkState.beforeFirstPacket) return false;
  if (gLinkState.inTncText || byte == '\r' || byte == '\n' || byte == '*') {
    gLinkState.inTncText = byte != '\r';
    return true;
  }
  gLinkState.beforeFirstPacket = false;
  return false;
}

void RouteByte(uint8_t byte) {
  // Once the session is ending, what the link still brings (the rest of the server's
  // packets, the TNC's answers to the disconnect) is only shown.
  if (gSession.connected && !gSession.terminalMode && !gSession.sessionEnding &&
      !TncTextBeforeFirstPacket(byte)) {
    NoteServerHeard();
    ReceivePacketByte(byte);
    return;
  }
  // A line feed right after the connect text's carriage return still belongs to the text;
  // no FTL0 session begins with one (the server's login does not).
  bool lineFeedOfTheText = byte == '\n' && gLinkState.heldBytes.empty();
  if (gLinkState.holdingSessionStart && !lineFeedOfTheText) {
    gLinkState.heldBytes += static_cast<char>(byte);
    if (gLinkState.heldBytes.size() >= kHeldBytesMax) ReleaseHeldBytes();
    return;
  }
  ShowTncByte(byte);
}

}  // namespace

void ResetLinkState() {
  gLinkState = LinkState{};
}

void CheckLink() {
  if (gLinkState.holdingSessionStart && HoldIsOver()) ReleaseHeldBytes();
  if (CarrierDetect(gSettings.connectedOnDcd) && !gSession.connected) {
    // In terminal mode the operator talks to the TNC directly; the link is not tracked.
    if (gSession.terminalMode) return;
    ResetPacketReceiver();
    ResetHeaderCounts();
    ResetDirectoryRequest();
    gSession.filesSelected = 0;
    gSession.downloadCommandSent = false;
    gSession.sessionEnding = false;
    gLinkState.beforeFirstPacket = true;
    gLinkState.inTncText = false;
    StartSessionWatchdog();
    gSession.connected = true;
    gLinkState.connectRequested = false;
    gLinkState.waitingForOpen = false;
    const char* field = nullptr;
    if (gSession.directoryRequested) field = kLinkDirectory;
    if (gSession.downloadRequested) field = kLinkDownload;
    if (gSession.uploadRequested) field = kLinkUpload;
    if (field != nullptr) ShowLinkField(field, kAttributeLink);
    ShowEvent(kConnectedEvent, gSettings.satelliteCallsign);
    // What came after the connect text, before the carrier, is the start of the session.
    if (gLinkState.holdingSessionStart) ReleaseHeldBytes();
  }
  if (!CarrierDetect(gSettings.connectedOnDcd) && gSession.connected && !gSession.terminalMode) {
    CloseTransferFiles();
    if (gSession.directoryRequested) KeepDirectoryStamp();
    gSession.connected = false;
    gSession.directoryRequested = false;
    gSession.downloadRequested = false;
    gSession.uploadRequested = false;
    ShowLinkField(kLinkStandby, kAttributeLink);
    RepeatDownloadCheckNotice();
    SessionEndAlert();
  }
  CheckSessionWatchdog();
}

void HandleReceivedByte() {
  uint8_t byte = ReadByte();
  gLinkState.lastReceivedByte = byte;
  RouteByte(byte);
}

void SendTypedKey(uint8_t character) {
  WriteTextEcho(ShortString(1, static_cast<char>(character)));
  if (character == 0x08) {
    WriteChar(' ');
    WriteChar(0x08);
  }
}

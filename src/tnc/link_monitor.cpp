#include "tnc/link_monitor.h"

#include "console/events.h"
#include "console/main_screen.h"
#include "ftl0/download_check.h"
#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "serial/serial_port.h"
#include "shell/settings.h"
#include "store/header_decoder.h"
#include "store/stamps.h"
#include "store/transfer_files.h"
#include "tnc/tnc_modes.h"

LinkState gLinkState;

void ResetLinkState() {
  gLinkState = LinkState{};
}

void CheckLink() {
  if (CarrierDetect(gSettings.connectedOnDcd) && !gSession.connected) {
    // In terminal mode the operator talks to the TNC directly; the link is not tracked.
    if (gSession.terminalMode) return;
    ResetPacketReceiver();
    ResetHeaderCounts();
    gSession.filesSelected = 0;
    gSession.downloadCommandSent = false;
    gSession.sessionEnding = false;
    gSession.connected = true;
    gLinkState.connectRequested = false;
    gLinkState.waitingForOpen = false;
    const char* field = nullptr;
    if (gSession.directoryRequested) field = kLinkDirectory;
    if (gSession.downloadRequested) field = kLinkDownload;
    if (gSession.uploadRequested) field = kLinkUpload;
    if (field != nullptr) ShowLinkField(field, kAttributeLink);
    ShowEvent(kConnectedEvent, gSettings.satelliteCallsign);
  }
  if (!CarrierDetect(gSettings.connectedOnDcd) && gSession.connected && !gSession.terminalMode) {
    CloseTransferFiles();
    if (gSession.directoryRequested) WriteRequestStamp();
    gSession.connected = false;
    gSession.directoryRequested = false;
    gSession.downloadRequested = false;
    gSession.uploadRequested = false;
    ShowLinkField(kLinkStandby, kAttributeLink);
    RepeatDownloadCheckNotice();
    SessionEndAlert();
  }
}

void HandleReceivedByte() {
  uint8_t byte = ReadByte();
  gLinkState.lastReceivedByte = byte;
  // Once the session is ending, what the link still brings (the rest of the server's
  // packets, the TNC's answers to the disconnect) is only shown.
  if (gSession.connected && !gSession.terminalMode && !gSession.sessionEnding) {
    ReceivePacketByte(byte);
    return;
  }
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
    gLinkState.tncLine.clear();
  } else if (byte == 0x07) {
    WriteString("^G");
  } else {
    WriteChar(byte);
  }
}

void SendTypedKey(uint8_t character) {
  WriteTextEcho(ShortString(1, static_cast<char>(character)));
  if (character == 0x08) {
    WriteChar(' ');
    WriteChar(0x08);
  }
}

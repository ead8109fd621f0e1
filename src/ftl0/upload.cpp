// The upload's state lives in gSession (uploadRequested, transferFileName,
// transferFileNumber, uploadOffset) and in the open upload file of gTransferFiles, which
// StartUpload opens and the pump, ESC, the link monitor and the server's answers close. The
// file takes the server's number as ".PUL" at the first go, and ".UL" or ".XUL" at the end.
#include "ftl0/upload.h"

#include <algorithm>
#include <cstring>

#include "console/command_keys.h"
#include "console/events.h"
#include "ftl0/outgoing.h"
#include "ftl0/packet.h"
#include "ftl0/server_errors.h"
#include "ftl0/session.h"
#include "ftl0/session_watchdog.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "shell/dos.h"
#include "shell/settings.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"
#include "tnc/link_monitor.h"
#include "tnc/tnc_modes.h"

namespace {

constexpr uint32_t kNothingToUploadMs = 1000;
constexpr int32_t kUploadGoInfoSize = 8;  // file number, offset
constexpr int kBytesToEndColumn = 15;     // after "Bytes to end: "

// The first ".PUL" file whose name is a non-zero file number; names that are no number are
// reported and skipped.
bool FindContinuedUpload() {
  FileSearch search;
  std::string name;
  for (bool found = FindFirst(search, "*.PUL", name); found; found = FindNext(search, name)) {
    gSession.transferFileName = name;
    bool error = false;
    gSession.transferFileNumber = FileNumberFromName(NumberText::kFileName, name, error);
    if (error) {
      ShowEvent(kCorruptNameEvent, name);
    } else if (gSession.transferFileNumber != 0) {
      return true;
    }
  }
  return false;
}

bool FindNewUpload() {
  FileSearch search;
  std::string name;
  if (!FindFirst(search, "*.OUT", name)) return false;
  gSession.transferFileName = name;
  gSession.transferFileNumber = 0;
  return true;
}

void ShowNothingToUpload() {
  HideCursor();
  OpenModeWindow("UPLOAD FILE");
  ShowEvent(kNothingToUploadEvent);
  Delay(kNothingToUploadMs);
  CloseModeWindow();
  ShowCursor();
}

// The upload's file under the server's number; a file the server never numbered (refused at
// its command) keeps its own name: MSG.OUT becomes MSG.XUL, not a "0.XUL" shared by all.
ShortString UploadName(const char* extension) {
  if (gSession.transferFileNumber == 0) {
    return UpperCase(BaseName(gSession.transferFileName)) + extension;
  }
  return TransferFileName(gSession.transferFileNumber, extension);
}

// The end of an upload the server answered: the message, then the file's last name.
void FinishUpload(const ShortString& message, const char* extension) {
  ShortString finalName = UploadName(extension);
  WriteLine(message);
  WriteLine();
  // Only the file of an upload in progress is renamed: the same answer without an upload
  // would otherwise move a download file or an older backup.
  if (gSession.uploadRequested) (void)RenameTransferFile(finalName, false);
  EndSession();
}

uint8_t ErrorCode(const uint8_t* info, int32_t length) {
  return length > 0 ? info[0] : 0;
}

void SendChunk(const uint8_t* chunk, int n) {
  WriteText(DataHeader(n));
  for (int i = 0; i < n; ++i) WriteText(ShortString(1, static_cast<char>(chunk[i])));
}

void BreakOffUpload() {
  ShowEvent(kDiskNotReadyEvent);
  CloseTransferFiles();
  EndSession();
}

}  // namespace

void ChooseUpload() {
  if (FindContinuedUpload() || FindNewUpload()) {
    StartUpload();
  } else {
    ShowNothingToUpload();
  }
}

void StartUpload() {
  if (!OpenUploadFile(gSession.transferFileName)) return;
  gSession.uploadRequested = true;
  SetTncMode(TncMode::kConnect);
}

void SendUploadCommand() {
  ShowEvent(kInitiatingUploadEvent, gSession.transferFileName);
  WriteText(UploadCommandPacket(gSession.transferFileNumber, UploadFileSize()));
}

void HandleUploadGo(const uint8_t* info, int32_t length) {
  // An upload broken off (ESC, a failed read) or already sent has closed its file: a go that
  // comes now must not open it again and send it into a TNC that is disconnecting.
  if (!gTransferFiles.uploadOpen) return;
  // A short upload go reads its missing bytes as 0.
  uint8_t bytes[kUploadGoInfoSize] = {};
  std::memcpy(bytes, info, static_cast<size_t>(std::clamp(length, 0, kUploadGoInfoSize)));
  gSession.transferFileNumber = BytesToLong(bytes);
  WriteString("File number: " + HexText(static_cast<uint32_t>(gSession.transferFileNumber), false));
  gSession.uploadOffset = BytesToLong(bytes + 4);
  WriteLine(" Offset: " + HexText(static_cast<uint32_t>(gSession.uploadOffset), false));
  PumpUploadData();
}

void PumpUploadData() {
  uint32_t position = static_cast<uint32_t>(gSession.uploadOffset);
  int n = 0;
  uint8_t chunk[kUploadChunkSize];
  ShortString continuedName = UploadName(".PUL");
  if (!FileExists(continuedName)) (void)RenameTransferFile(continuedName, true);
  WriteLine("Upload accepted.");
  WriteString("Bytes to end: " + DecimalText(static_cast<int32_t>(position)) +
              "       File Size: " + DecimalText(UploadFileSize()));
  if (SeekUploadFile(position) != kFileOk) {
    BreakOffUpload();
    return;
  }
  for (;;) {
    // A file closed meanwhile (ESC) is not at its end: the checks below end the pump.
    if (gTransferFiles.uploadOpen && UploadAtEnd()) break;
    if (KeyPressed()) HandleCommandKey();
    CheckLink();
    // A link gone, or a session ended meanwhile (ESC, the watchdog): the upload stops here,
    // without a data end and without a second disconnect. The pump reads no received bytes,
    // so it also stops for a carrier that is going down behind bytes still in the ring: the
    // link is gone, and whatever it sent now would reach the TNC's command interpreter.
    if (!gSession.connected || gSession.sessionEnding ||
        !CarrierDetectReceived(gSettings.connectedOnDcd)) {
      WriteLine();
      return;
    }
    uint8_t byte = 0;
    if (ReadUploadByte(byte) != kFileOk) {
      BreakOffUpload();
      return;
    }
    ++position;
    chunk[n++] = byte;
    if (n == kUploadChunkSize || UploadAtEnd()) {
      SendChunk(chunk, n);
      // The server listens while the file goes out: the program waits for it only once the
      // data end has been sent and the TNC can have passed everything on.
      NoteStationSent(static_cast<uint32_t>(n) + 2);
      n = 0;
    }
    // A notice (the TNC holding the line) may have taken the line: the count starts a new one.
    if (WhereX() == 1) WriteString("Bytes to end: ");
    GotoXY(kBytesToEndColumn, WhereY());
    WriteString(DecimalText(static_cast<int32_t>(position)));
  }
  CloseTransferFiles();
  WriteText(DataEndPacket());
  NoteStationSent(2);
  WriteLine();
}

void HandleUploadError(const uint8_t* info, int32_t length) {
  FinishUpload("Upload Error <" + ServerErrorName(ErrorCode(info, length)) + ">", ".XUL");
}

void HandleUploadAcknowledgement() {
  ShortString finalName = UploadName(".UL");
  ShowEvent(kUploadSuccessfulEvent);
  WriteLine();
  EndSession();
  if (gSession.uploadRequested) (void)RenameTransferFile(finalName, false);
}

void HandleUploadRefusal(const uint8_t* info, int32_t length) {
  FinishUpload("Upload Reject: <" + ServerErrorName(ErrorCode(info, length)) + ">", ".XUL");
}

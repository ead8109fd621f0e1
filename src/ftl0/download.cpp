// The download's state lives in gSession (downloadRequested, downloadFileNumber,
// transferFileNumber, downloadOffset, transferFileName) and in the open download file of
// gTransferFiles. downloadOffset counts only bytes that are in the partial file, so the file
// is always an exact prefix of the satellite's file and the next pass resumes at its size. A
// data packet waits in gTransferFiles until the packet after it has come whole.
// Once the download file is closed (ESC, carrier lost, a failed write, completion, a server
// error) nothing more of this download is written or renamed into place.
#include "ftl0/download.h"

#include "console/events.h"
#include "ftl0/download_check.h"
#include "ftl0/outgoing.h"
#include "ftl0/packet.h"
#include "ftl0/server_errors.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "shell/dos.h"
#include "store/transfer_files.h"
#include "tnc/tnc_modes.h"

namespace {

constexpr size_t kFileNumberInputMax = 80;
constexpr int kReceivedCountColumn = 11;  // after "Received: "

// The first ".PDL" file whose name is a non-zero file number; names that are no number are
// reported and skipped.
bool FindPartialDownload() {
  FileSearch search;
  std::string name;
  for (bool found = FindFirst(search, "*.PDL", name); found; found = FindNext(search, name)) {
    gSession.transferFileName = name;
    bool error = false;
    gSession.downloadFileNumber = FileNumberFromName(NumberText::kFileName, name, error);
    if (error) {
      ShowEvent(kCorruptNameEvent, name);
    } else if (gSession.downloadFileNumber != 0) {
      // The download continues in the file named after its number; a queued file written
      // with leading zeros (01A2.PDL) takes that name, or it would be picked again for ever.
      ShortString canonical = TransferFileName(gSession.downloadFileNumber, ".PDL");
      if (!FileExists(canonical)) RenameOrErase(RenameMode::kRename, name, canonical);
      return true;
    }
  }
  return false;
}

// The file-number dialog; false when the operator gave an empty line.
bool AskFileNumber() {
  SetTncMode(TncMode::kMonitorOff);
  OpenModeWindow("DONWLOAD FILE");
  bool chosen = false;
  for (;;) {
    WriteAt(2, 2, "Enter file number: 0x");
    ClearToEndOfLine();
    gSession.transferFileName = ReadLine(kFileNumberInputMax);
    if (gSession.transferFileName.empty()) break;
    bool error = false;
    gSession.downloadFileNumber =
        FileNumberFromName(NumberText::kTyped, gSession.transferFileName, error);
    if (!error && gSession.downloadFileNumber != 0) {
      chosen = true;
      break;
    }
  }
  CloseModeWindow();
  SetTncMode(TncMode::kMonitorOn);
  return chosen;
}

ShortString DownloadName(const char* extension) {
  return TransferFileName(gSession.transferFileNumber, extension);
}

}  // namespace

void ChooseDownload() {
  if (FindPartialDownload() || AskFileNumber()) StartDownload();
}

void StartDownload() {
  gSession.downloadRequested = true;
  gSession.downloadCommandSent = false;
  gSession.transferFileNumber = gSession.downloadFileNumber;
  if (OpenDownloadFile(DownloadName(".PDL")) != kFileOk) {
    // Without its partial file there is nothing to download into.
    gSession.downloadRequested = false;
    ShowEvent(kDiskNotReadyEvent);
    return;
  }
  if (!BeginDownloadCheck()) {
    gSession.downloadRequested = false;
    return;
  }
  SetTncMode(TncMode::kConnect);
}

void SendDownloadCommand() {
  ShowEvent(kInitiatingDownloadEvent,
            "0x" + HexText(static_cast<uint32_t>(gSession.transferFileNumber), false));
  WriteText(DownloadCommandPacket(gSession.transferFileNumber, gSession.downloadOffset));
  gSession.downloadCommandSent = true;
}

namespace {
// File data counts only on a link that asked for it: bytes that merely look like a data
// packet before the download command (the tail of a TNC message, line noise) are not the
// satellite's file.
bool TakingFileData() {
  return gTransferFiles.downloadOpen && gSession.downloadCommandSent;
}

constexpr int32_t kSomeData = -1;        // a data packet: any length from 1 on
constexpr int32_t kNotInADownload = -2;  // a packet the server does not send in a download

// The info length of each packet the server may send in a download.
int32_t ExpectedLength(uint16_t type) {
  using namespace packet_type;
  switch (type) {
    case kData:
      return kSomeData;
    case kDataEnd:
    case kDownloadAborted:
    case kDownloadCompleted:
      return 0;
    case kLoginResponse:
      return 5;
    case kDownloadError:
      return 1;
    default:
      return kNotInADownload;
  }
}
}  // namespace

bool DownloadHeaderExpected(uint16_t type, int32_t length) {
  if (!TakingFileData()) return true;
  int32_t expected = ExpectedLength(type);
  return expected == kSomeData ? length > 0 : expected == length;
}

bool WriteDownloadDataBehind() {
  if (!TakingFileData()) return true;
  std::vector<uint8_t> written;
  if (WriteHeldDownloadData(written) != kFileOk) {
    ShowEvent(kDiskNotReadyEvent);
    CloseTransferFiles();
    EndSession();
    return false;
  }
  if (written.empty()) return true;
  gSession.downloadOffset += static_cast<int32_t>(written.size());
  if (!DownloadStillSound(written.data(), written.size())) return false;
  GotoXY(kReceivedCountColumn, WhereY());
  WriteString(DecimalText(gSession.downloadOffset));
  return true;
}

void DropDownloadDataBehind() {
  gTransferFiles.downloadHeld.clear();
}

void HandleDownloadData(const uint8_t* info, int32_t length) {
  if (!TakingFileData()) return;
  // The packet before this one was written when this one arrived whole.
  HoldDownloadData(info, static_cast<size_t>(length));
}

void HandleDownloadDataEnd() {
  // Only the open partial file of this download may become the complete file: a data end
  // after ESC, a failed write or an error would otherwise name a shorter file complete.
  if (!TakingFileData()) return;
  // A file that fails its header's check is never named complete nor acknowledged.
  if (!DownloadCompleteAndSound()) return;
  CompleteDownloadFile(DownloadName(".DL"));
  WriteLine();
  WriteLine("Download sussesfull.");
  WriteText(DownloadAcknowledgementPacket());
}

void HandleDownloadError(const uint8_t* info, int32_t length) {
  uint8_t code = length > 0 ? info[0] : 0;
  WriteLine("Download Error <" + ServerErrorName(code) + ">");
  WriteLine();
  if (gSession.downloadRequested) (void)RenameTransferFile(DownloadName(".XDL"), false);
  EndSession();
}

void HandleDownloadAborted() {
  WriteLine("Download failed.");
  WriteLine();
  EndSession();
}

void HandleDownloadCompleted() {
  WriteLine();
  EndSession();
}

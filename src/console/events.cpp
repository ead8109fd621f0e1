#include "console/events.h"

#include "console/main_screen.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/dos.h"

namespace {

constexpr int kReceivedCountColumn = 11;  // just after "Received: "

struct Event {
  EventCode code;
  void (*write)(const ShortString& argument);
};

void WriteLoggedIn(const ShortString& loginTime) {
  WriteLine("Logged in at " + loginTime);
  WriteLine("FILE TRANSFER protocol server version " + DecimalText(gSession.serverVersion));
}

void WriteSelected(const ShortString& count) {
  WriteString("Selecting: ");
  if (gSession.selectAll) WriteLine("ALL FILES");
  if (gSession.selectPersonal) WriteLine("PERSONAL");
  if (gSession.selectBulletin) WriteLine("BULLETIN");
  WriteLine("Selected: " + count + " files");
}

void WriteConnected(const ShortString& satellite) {
  ClearWindow();
  WriteLine("### CONNECTED to Microsat: " + satellite);
  WriteLine();
  ErrorBeep();
}

// The cursor stays after "Received: " for the download to overwrite the count in place.
void WriteInitiatingDownload(const ShortString& fileNumber) {
  uint32_t size = static_cast<uint32_t>(gSession.downloadOffset);
  WriteLine("Initiating Download of <" + fileNumber + ">");
  WriteLine("File Offset: 0x" + HexText(size, false));
  WriteString("Received: " + DecimalText(gSession.downloadOffset) + "          Bytes.");
  GotoXY(kReceivedCountColumn, WhereY());
}

// A full disk and a read-only folder have the same message; the system's reason, when the
// failed file operation gave one, goes on the line below it.
void WriteDiskNotReady(const ShortString&) {
  WriteLine("Disk drive is not ready.");
  if (!LastFileFailure().empty()) WriteLine(LastFileFailure());
}

const Event kEvents[] = {
    {kLoggedInEvent, WriteLoggedIn},
    {kRequestingDirectoryEvent, [](const ShortString&) { WriteLine("Requesting directory."); }},
    {kDirectorySuccessEvent, [](const ShortString&) { WriteLine("Successful Directory Request"); }},
    {kSelectingEvent, WriteSelected},
    {kConnectedEvent, WriteConnected},
    {kInitiatingUploadEvent,
     [](const ShortString& name) { WriteLine("Initiating upload of <" + name + ">"); }},
    {kUploadSuccessfulEvent, [](const ShortString&) { WriteLine("Upload successful."); }},
    {kInitiatingDownloadEvent, WriteInitiatingDownload},
    {kCorruptNameEvent,
     [](const ShortString& name) { WriteLine("WARNING: file_name <" + name + "> is corrupt."); }},
    {kNothingToUploadEvent,
     [](const ShortString&) { WriteLine("No <xxxxxx.out> files to upload. "); }},
    {kSatellitePromptEvent, [](const ShortString&) { WriteAt(2, 2, "Satellite? (CR to Quit): "); }},
    // Ends its line, so the listing line after it starts a row of its own.
    {kPrinterNotReadyEvent, [](const ShortString&) { WriteLine("Printer Not Ready"); }},
    {kDiskNotReadyEvent, WriteDiskNotReady},
};

}  // namespace

void ShowEvent(EventCode code, const ShortString& argument) {
  for (const Event& event : kEvents) {
    if (event.code == code) {
      event.write(argument);
      return;
    }
  }
}

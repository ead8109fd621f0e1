// The review: the directory file loaded into the index without repeated file numbers, sorted,
// and listed into the scroll-back for the operator to browse.
#include "store/review.h"

#include "console/scrollback.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/dos.h"
#include "shell/settings.h"
#include "store/directory_index.h"
#include "store/header_decoder.h"
#include "store/listing.h"
#include "tnc/tnc_modes.h"

namespace {

constexpr uint32_t kMessageShowMs = 1500;
constexpr char kReviewTitle[] = "REVIEW DIRECTORY";

void ShowBriefly(const ShortString& message) {
  OpenModeWindow(kReviewTitle);
  WriteAt(2, 2, message);
  Delay(kMessageShowMs);
  CloseModeWindow();
}

// Records in file order, repeats dropped; false when the file could not be read to its end.
bool LoadIndex(RecordFile& file) {
  uint8_t record[kDirectoryEntrySize];
  DirectoryEntry entry;
  while (ReadRecord(file, record)) {
    DecodeDirectoryEntry(record, entry);
    if (CheckDuplicate(entry.fileNumber)) continue;
    AddToDirectoryIndex(entry);
    WriteAt(44, 2, DecimalText(static_cast<int32_t>(SeenFileNumberCount())));
  }
  return file.result == kFileOk;
}

// Every slot's line into the cleared scroll-back. Only the last 300 lines stay there, so the
// lines before them are not built: the ring is moved on past them and the first one still
// gives the request stamp while its capture is armed, which leaves everything as listing them
// all would.
void ListIndex() {
  uint32_t count = DirectoryIndexCount();
  const uint32_t kept = kScrollbackSlots;
  uint32_t skipped = count > kept ? count - kept : 0;
  if (skipped > 0) {
    CaptureStampFrom(IndexedEntry(0));
    SkipScrollbackLines(static_cast<int>(skipped));
  }
  for (uint32_t slot = skipped; slot < count; ++slot) ShowListingLine(IndexedEntry(slot), false);
}

}  // namespace

ShortString DirectoryFileBase() {
  return BaseCallsign(gSettings.satelliteCallsign);
}

bool ReviewDirectory() {
  EmptyDirectoryIndex();
  ClearSeenFileNumbers();
  ChooseIndexComparison(gSettings.sortBySize);
  ShortString name = DirectoryFileBase() + ".DIR";
  RecordFile file;
  if (OpenRecordRead(file, name, kDirectoryEntrySize) != kFileOk) {
    ShowBriefly("*** " + name + " not found ***");
    return false;
  }
  ClearScrollback();
  OpenModeWindow(kReviewTitle);
  WriteAt(2, 2, "Please Wait... Procesing Record Number: ");
  bool readWhole = LoadIndex(file);
  (void)CloseRecordFile(file);
  if (!readWhole) {
    // What was read before the failure is still listed.
    WriteAt(2, 3, "*** " + name + " could not be read to its end ***");
    Delay(kMessageShowMs);
  }

  if (DirectoryIndexCount() == 0) {
    gConsole.attribute = 0x9E;
    WriteAt(2, 2, "WARNING: ");
    gConsole.attribute = 0x1F;
    WriteString("Directory Empty.");
    ClearToEndOfLine();
    Delay(kMessageShowMs);
    CloseModeWindow();
    SetTncMode(TncMode::kMonitorOn);
    return false;
  }

  WriteAt(2, 2, "Pleas Wait... ");
  gConsole.attribute = 0x9E;
  WriteString("Sorting files");
  ClearToEndOfLine();
  SortDirectoryIndex();
  ListIndex();
  CloseModeWindow();
  return true;
}

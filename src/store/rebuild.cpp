// The rebuild: the directory file rewritten through a ".TMP" work file without repeated file
// numbers and without entries older than the days the operator keeps; the previous file
// becomes the ".BAK". A work file that could not be written whole changes nothing. Afterwards
// the seen file numbers are exactly those of the records the directory holds.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "shell/dos.h"
#include "store/header_decoder.h"
#include "store/review.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"
#include "store/typed_number.h"
#include "tnc/tnc_modes.h"

namespace {

constexpr uint32_t kMessageShowMs = 1500;
constexpr int32_t kMinimumDays = 7;
constexpr int64_t kSecondsPerDay = 86400;
constexpr size_t kAnswerMax = 80;
constexpr char kRebuildTitle[] = "REBUILD DIRECTORY";
constexpr char kDaysPrompt[] = "How many days entries do you wish to keep? [7]: ";

struct RebuildFiles {
  ShortString directory, work, backup;
};

// The work file is written in large pieces rather than a write per record: it only takes the
// directory file's place once it is complete, so a torn write there cannot cost a record.
constexpr size_t kWorkFlushBytes = 64 * 1024;

[[nodiscard]] int CreateWorkFile(ByteFile& file, const ShortString& name) {
  int result = EraseFile(name);
  if (result != kFileOk && result != kFileNotFound) return result;
  return OpenOrCreateByteFile(file, name);
}

[[nodiscard]] bool WriteWorkRecord(ByteFile& file, const uint8_t* record) {
  for (size_t i = 0; i < kDirectoryEntrySize; ++i) {
    if (WriteFileByte(file, record[i]) != kFileOk) return false;
  }
  return file.pending.size() < kWorkFlushBytes || FlushByteFile(file) == kFileOk;
}

void ShowBriefly(const ShortString& message) {
  OpenModeWindow(kRebuildTitle);
  WriteAt(2, 2, message);
  Delay(kMessageShowMs);
  CloseModeWindow();
}

void WriteLabels(const RebuildFiles& names) {
  gConsole.attribute = 0x1E;
  WriteAt(3, 2, "Record Number     :");
  WriteAt(30, 2, "Directroy: " + names.directory);
  WriteAt(3, 4, "Header Number     :");
  WriteAt(3, 6, "Header Time       :");
  WriteAt(47, 6, "UTC");
  WriteAt(3, 8, "Duplicate         :");
}

int32_t AskDays() {
  for (;;) {
    WriteAt(3, 10, kDaysPrompt);
    ClearToEndOfLine();
    ShortString answer = ReadLine(kAnswerMax);
    if (answer.empty()) return kMinimumDays;
    int32_t days = 0;
    if (ParseDecimalAnswer(answer, days)) return std::max(days, kMinimumDays);
  }
}

// Copies the records that survive into the work file, showing each one's numbers as it goes,
// and notes their file numbers in `kept`. False when the directory file could not be read to
// its end or the work file not written.
bool CopyKeptRecords(RecordFile& in, ByteFile& out, int64_t cutoff, std::vector<int32_t>& kept) {
  TextAttribute attribute = gConsole.attribute;
  uint8_t record[kDirectoryEntrySize];
  DirectoryEntry entry;
  bool written = true;
  while (ReadRecord(in, record)) {
    PutText(24, 2, DecimalText(static_cast<int32_t>(SeenFileNumberCount())), attribute);
    DecodeDirectoryEntry(record, entry);
    if (CheckDuplicate(entry.fileNumber)) continue;
    PutText(24, 4, HexText(static_cast<uint32_t>(entry.fileNumber), true), attribute);
    PutText(24, 6, TimeText(entry.uploadTime), attribute);
    PutText(24, 8, DecimalText(static_cast<int32_t>(DuplicateCount)), attribute);
    // A cutoff before 1970 keeps every entry.
    bool keep = cutoff < 0 || entry.uploadTime > cutoff;
    if (!keep) continue;
    kept.push_back(entry.fileNumber);
    if (written && !WriteWorkRecord(out, record)) written = false;
  }
  return written && in.result == kFileOk;
}

void ReplaceDirectoryFile(const RebuildFiles& names) {
  if (FileExists(names.backup)) RenameOrErase(RenameMode::kErase, names.backup, "");
  RenameOrErase(RenameMode::kRename, names.directory, names.backup);
  RenameOrErase(RenameMode::kRename, names.work, names.directory);
}

}  // namespace

void RebuildDirectory() {
  ClearSeenFileNumbers();
  SetTncMode(TncMode::kMonitorOff);
  ShortString base = DirectoryFileBase();
  RebuildFiles names{base + ".DIR", base + ".TMP", base + ".BAK"};

  RecordFile in;
  if (OpenRecordRead(in, names.directory, kDirectoryEntrySize) != kFileOk) {
    ShowBriefly("*** " + names.directory + " not found ***");
    SetTncMode(TncMode::kMonitorOn);
    return;
  }
  ByteFile out;
  if (CreateWorkFile(out, names.work) != kFileOk) {
    (void)CloseRecordFile(in);
    ShowBriefly("*** " + names.work + " not created: " + names.directory + " unchanged ***");
    SetTncMode(TncMode::kMonitorOn);
    return;
  }

  SaveAttribute();
  OpenLargeModeWindow(kRebuildTitle);
  WriteLabels(names);
  int32_t days = AskDays();
  int64_t cutoff =
      static_cast<int64_t>(ClockSeconds()) - static_cast<int64_t>(days) * kSecondsPerDay;
  gConsole.attribute = 0x1F;
  HideCursor();

  std::vector<int32_t> kept;
  bool copied = CopyKeptRecords(in, out, cutoff, kept);
  (void)CloseRecordFile(in);
  if (CloseByteFile(out) != kFileOk) copied = false;
  if (copied) {
    ReplaceDirectoryFile(names);
    // The numbers dropped for their age are no longer in the directory: a header that brings
    // one of them again is new, not a repeat. The kept numbers are all distinct.
    ClearSeenFileNumbers();
    for (int32_t number : kept) (void)CheckDuplicate(number);
  } else {
    RenameOrErase(RenameMode::kErase, names.work, "");
    WriteAt(3, 10, "*** Rebuild failed: " + names.directory + " unchanged ***");
    ClearToEndOfLine();
  }

  SelectColour(0x70, 0x1B);
  WriteAt(14, 12, "<Press Any Key to continued>");
  WaitAnyKey();
  CloseModeWindow();
  RestoreAttribute();
  ShowCursor();
  SetTncMode(TncMode::kMonitorOn);
}

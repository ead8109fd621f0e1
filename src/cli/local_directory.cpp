/*
 * Finds a satellite's directory file by name, loads it into a vector and tests entries against a
 * callsign. DirectoryFileName falls back on gSettings, so the settings must be read before it is
 * called without a satellite.
 */
#include "cli/local_directory.h"

#include <algorithm>
#include <set>

#include "shell/dos.h"
#include "shell/settings.h"
#include "store/directory_index.h"

ShortString DirectoryFileName(const ShortString& satelliteOption) {
  const ShortString& satellite =
      satelliteOption.empty() ? gSettings.satelliteCallsign : satelliteOption;
  return BaseCallsign(UpperCase(satellite)) + ".DIR";
}

bool LoadLocalDirectory(const ShortString& fileName, bool bySize,
                        std::vector<DirectoryEntry>& entries, std::string& error) {
  entries.clear();
  RecordFile file;
  if (OpenRecordRead(file, fileName, kDirectoryEntrySize) != kFileOk) {
    error = fileName + " not found: no directory of this satellite yet (F1 in the station)";
    return false;
  }
  std::set<int32_t> seen;
  uint8_t record[kDirectoryEntrySize];
  DirectoryEntry entry;
  while (ReadRecord(file, record)) {
    DecodeDirectoryEntry(record, entry);
    // insert().second is false for a number already seen, so a later record with it is dropped.
    if (seen.insert(entry.fileNumber).second) entries.push_back(entry);
  }
  // The read loop also stops on a failure; the result is copied before the close and tells that
  // from the end.
  const int result = file.result;
  (void)CloseRecordFile(file);
  if (result != kFileOk) {
    error = fileName + " could not be read to its end";
    return false;
  }
  std::stable_sort(entries.begin(), entries.end(), bySize ? FileSizeBefore : UploadTimeBefore);
  return true;
}

bool AddressedTo(const DirectoryEntry& entry, const ShortString& callsign) {
  const ShortString base = BaseCallsign(UpperCase(RemoveSpaces(callsign)));
  return !base.empty() && BaseCallsign(UpperCase(entry.destination)) == base;
}

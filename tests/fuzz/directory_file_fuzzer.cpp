// The directory file as a crash, a full disk or another program may leave it, read by the
// review (F5) and by the subcommands' reader: both keep the same entries, each file number
// once (the first met), sorted by the review's key; a trailing part of a record is ignored. Each
// record decodes to a normal form that encodes and decodes to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/local_directory.h"
#include "fuzz_station.h"
#include "shell/settings.h"
#include "store/directory_entry.h"
#include "store/directory_index.h"
#include "store/review.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  StartFuzzStation();
  const bool bySize = (data[0] & 1) != 0;
  const std::string records(reinterpret_cast<const char*>(data + 1), size - 1);
  gSettings.sortBySize = bySize;
  WriteFuzzFile("PACSAT.DIR", records);

  for (size_t at = 0; at + kDirectoryEntrySize <= records.size(); at += kDirectoryEntrySize) {
    DirectoryEntry entry;
    DecodeDirectoryEntry(reinterpret_cast<const uint8_t*>(records.data() + at), entry);
    uint8_t encoded[kDirectoryEntrySize];
    EncodeDirectoryEntry(entry, encoded);
    DirectoryEntry again;
    DecodeDirectoryEntry(encoded, again);
    FUZZ_CHECK(again == entry, "a record's decoded form does not encode to itself");
  }

  std::vector<DirectoryEntry> listed;
  std::string error;
  FUZZ_CHECK(LoadLocalDirectory("PACSAT.DIR", bySize, listed, error), error);
  const bool reviewed = ReviewDirectory();
  FUZZ_CHECK(reviewed == !listed.empty(), "the review and the reader disagree on emptiness");
  FUZZ_CHECK(DirectoryIndexCount() == (reviewed ? listed.size() : 0),
             "the review keeps " + std::to_string(DirectoryIndexCount()) + " entries, the reader " +
                 std::to_string(listed.size()));
  FUZZ_CHECK(listed.size() <= records.size() / kDirectoryEntrySize, "more entries than records");
  // The same entries (the order of equal keys is the sort's own), in the key's order.
  std::vector<DirectoryEntry> indexed;
  for (uint32_t i = 0; reviewed && i < DirectoryIndexCount(); ++i)
    indexed.push_back(IndexedEntry(i));
  const auto key = [bySize](const DirectoryEntry& e) { return bySize ? e.fileSize : e.uploadTime; };
  for (const std::vector<DirectoryEntry>* entries : {&listed, &indexed}) {
    for (size_t i = 1; i < entries->size(); ++i) {
      FUZZ_CHECK(key((*entries)[i - 1]) <= key((*entries)[i]),
                 "out of order at " + std::to_string(i));
    }
  }
  const auto byNumber = [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.fileNumber < b.fileNumber;
  };
  std::sort(listed.begin(), listed.end(), byNumber);
  std::sort(indexed.begin(), indexed.end(), byNumber);
  for (size_t i = 0; reviewed && i < listed.size(); ++i) {
    FUZZ_CHECK(indexed[i] == listed[i], "the review and the reader keep different entries");
    FUZZ_CHECK(i == 0 || listed[i - 1].fileNumber != listed[i].fileNumber, "a file number twice");
  }
  return 0;
}

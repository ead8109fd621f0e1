/*
 * Converts a DirectoryEntry to its fixed-layout record and back, using one table of byte offsets
 * for both directions. PutLong and PutText write one field each, and BytesToLong and GetText read
 * the same fields back. The two public functions must therefore keep naming the same offsets and
 * lengths. Nothing here checks the buffer, so the caller provides kDirectoryEntrySize bytes.
 */
#include "store/directory_entry.h"

#include <algorithm>

#include "store/time_conv.h"

namespace {

// Each text takes its maximum length plus one byte, so the source starts at 8 + 1 + 6 = 15 and the
// keywords end at 52 + 22 = 74, the record size.
constexpr size_t kFileNumberAt = 0;
constexpr size_t kFileSizeAt = 4;
constexpr size_t kDestinationAt = 8;
constexpr size_t kSourceAt = 15;
constexpr size_t kUploadTimeAt = 22;
constexpr size_t kTitleAt = 26;
constexpr size_t kDownloadCountAt = 48;
constexpr size_t kKeywordsAt = 52;

void PutLong(uint8_t* record, size_t at, int32_t value) {
  ShortString bytes = LongToBytes(value);
  for (size_t i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(bytes[i]);
}

// A length byte, then `maxLength` character bytes; those after the text are written as 0.
void PutText(uint8_t* record, size_t at, size_t maxLength, const ShortString& text) {
  size_t length = std::min(text.size(), maxLength);
  record[at] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < maxLength; ++i) {
    record[at + 1 + i] = i < length ? static_cast<uint8_t>(text[i]) : 0;
  }
}

ShortString GetText(const uint8_t* record, size_t at, size_t maxLength) {
  // A stored length of 200 in the title field is read as 21, so the read stays out of the download
  // count behind it.
  size_t length = std::min<size_t>(record[at], maxLength);
  return ShortString(reinterpret_cast<const char*>(record + at + 1), length);
}

}  // namespace

void EncodeDirectoryEntry(const DirectoryEntry& entry, uint8_t* record) {
  PutLong(record, kFileNumberAt, entry.fileNumber);
  PutLong(record, kFileSizeAt, entry.fileSize);
  PutText(record, kDestinationAt, kAddressLength, entry.destination);
  PutText(record, kSourceAt, kAddressLength, entry.source);
  PutLong(record, kUploadTimeAt, entry.uploadTime);
  PutText(record, kTitleAt, kTitleLength, entry.title);
  PutLong(record, kDownloadCountAt, entry.downloadCount);
  PutText(record, kKeywordsAt, kTitleLength, entry.keywords);
}

void DecodeDirectoryEntry(const uint8_t* record, DirectoryEntry& entry) {
  entry.fileNumber = BytesToLong(record + kFileNumberAt);
  entry.fileSize = BytesToLong(record + kFileSizeAt);
  entry.destination = GetText(record, kDestinationAt, kAddressLength);
  entry.source = GetText(record, kSourceAt, kAddressLength);
  entry.uploadTime = BytesToLong(record + kUploadTimeAt);
  entry.title = GetText(record, kTitleAt, kTitleLength);
  entry.downloadCount = BytesToLong(record + kDownloadCountAt);
  entry.keywords = GetText(record, kKeywordsAt, kTitleLength);
}

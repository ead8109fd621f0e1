// The decoder record, the header counts, the seen file numbers and DuplicateCount live here. The
// FTL0 client feeds the decoder every data byte of a directory session; the review and the
// rebuild use the seen numbers to drop repeated file numbers. Nothing resets the decoder when
// a session starts or ends: a header cut off by a lost link goes on with the next bytes.
#include "store/header_decoder.h"

#include <algorithm>
#include <iterator>

#include "console/events.h"
#include "screen/console.h"
#include "store/listing.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"

FileHeaderDecoder gHeaderDecoder;
uint16_t HeadersStarted = 0;
uint16_t HeadersCompleted = 0;
uint16_t HeadersDamaged = 0;
SeenFileNumberList SeenFileNumbers;
uint32_t DuplicateCount = 0;

namespace {

constexpr uint8_t kHeaderMark1 = 0xAA;
constexpr uint8_t kHeaderMark2 = 0x55;
constexpr uint8_t kBodyChecksumId = 0x09;
constexpr uint8_t kHeaderChecksumId = 0x0A;
constexpr uint32_t kChecksumLength = 2;

// How an item's data becomes a field.
enum class ItemRule {
  kNumber,     // four bytes, least significant first; missing bytes read as 0
  kFirstByte,  // the value of the first byte; 0 without data
  kAddress,    // upper case, spaces removed, at most 6 characters
  kName,       // followed by " <*", at most 21 characters
  kText,       // at most 21 characters
};

struct ItemField {
  uint8_t id;
  ItemRule rule;
  int32_t DirectoryEntry::*number;
  ShortString DirectoryEntry::*text;
};

const ItemField kItemFields[] = {
    {0x01, ItemRule::kNumber, &DirectoryEntry::fileNumber, nullptr},
    {0x02, ItemRule::kName, nullptr, &DirectoryEntry::title},
    {0x04, ItemRule::kNumber, &DirectoryEntry::fileSize, nullptr},
    {0x10, ItemRule::kAddress, nullptr, &DirectoryEntry::source},
    {0x12, ItemRule::kNumber, &DirectoryEntry::uploadTime, nullptr},
    {0x13, ItemRule::kFirstByte, &DirectoryEntry::downloadCount, nullptr},
    {0x14, ItemRule::kAddress, nullptr, &DirectoryEntry::destination},
    {0x22, ItemRule::kText, nullptr, &DirectoryEntry::title},
    {0x23, ItemRule::kText, nullptr, &DirectoryEntry::keywords},
};

int32_t FourByteValue(const ShortString& data) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < data.size(); ++i) bytes[i] = static_cast<uint8_t>(data[i]);
  return BytesToLong(bytes);
}

void StartHeader() {
  FileHeaderDecoder& decoder = gHeaderDecoder;
  ++HeadersStarted;
  decoder.inHeader = true;
  decoder.markSeen = false;
  decoder.itemByteCount = 0;
  decoder.itemText.clear();
  decoder.entry = DirectoryEntry{};
  decoder.headerSum = kHeaderMark1 + kHeaderMark2;
  decoder.bodyChecksumItem = false;
  decoder.headerChecksumItem = false;
  decoder.headerChecksumHolds = true;
  decoder.headerChecksum = 0;
}

// Notes the checksum items of the header as each item completes. Only the first header checksum
// item counts, and its two data bytes are not part of the sum it is checked against.
void NoteChecksumItem(uint32_t length) {
  FileHeaderDecoder& decoder = gHeaderDecoder;
  if (decoder.item[2] != 0) return;  // the high byte of the 16-bit id
  if (decoder.item[1] == kBodyChecksumId) decoder.bodyChecksumItem = true;
  if (decoder.item[1] != kHeaderChecksumId || decoder.headerChecksumItem) return;
  decoder.headerChecksumItem = true;
  if (length != kChecksumLength) {
    decoder.headerChecksumHolds = false;
    return;
  }
  decoder.headerSum = static_cast<uint16_t>(decoder.headerSum - decoder.item[4] - decoder.item[5]);
  decoder.headerChecksum = static_cast<uint16_t>(decoder.item[4] | decoder.item[5] << 8);
}

// A header that carries a check value the bytes do not bear out was changed on its way.
bool HeaderDamaged() {
  const FileHeaderDecoder& decoder = gHeaderDecoder;
  if (decoder.bodyChecksumItem != decoder.headerChecksumItem) return true;
  return decoder.headerChecksumItem &&
         (!decoder.headerChecksumHolds || decoder.headerSum != decoder.headerChecksum);
}

void StoreEntry(const DirectoryEntry& entry) {
  if (!gTransferFiles.directoryOpen) return;
  if (AppendDirectoryEntry(entry)) return;
  ForgetFileNumber(entry.fileNumber);
  // The header is on the screen and in the scroll-back but not in the file: say so once for
  // each opening of the directory file rather than after every header of a full disk.
  if (!gHeaderDecoder.storeFailureShown) {
    gHeaderDecoder.storeFailureShown = true;
    ShowEvent(kDiskNotReadyEvent);
  }
}

void CompleteHeader() {
  FileHeaderDecoder& decoder = gHeaderDecoder;
  decoder.inHeader = false;
  decoder.itemByteCount = 0;
  ++HeadersCompleted;
  if (HeaderDamaged()) {
    // Its fields cannot be trusted, the file number least of all: a line of them would be a
    // wrong listing, and a record of them a wrong directory.
    ++HeadersDamaged;
    WriteLine("A header arrived damaged and is not stored.");
    return;
  }
  ShowListingLine(decoder.entry, true);
  if (CheckDuplicate(decoder.entry.fileNumber)) {
    WriteLine("^ Duplicate Header");
    return;
  }
  StoreEntry(decoder.entry);
}

}  // namespace

void ResetHeaderDecoder() {
  gHeaderDecoder = FileHeaderDecoder{};
  ResetHeaderCounts();
  ClearSeenFileNumbers();
  DuplicateCount = 0;
}

void ResetHeaderCounts() {
  HeadersStarted = 0;
  HeadersCompleted = 0;
  HeadersDamaged = 0;
}

void FeedDirectoryByte(uint8_t byte) {
  FileHeaderDecoder& decoder = gHeaderDecoder;
  if (byte == kHeaderMark1 && !decoder.inHeader) {
    ++decoder.headerBytes;
    decoder.markSeen = true;
    return;
  }
  if (byte == kHeaderMark2) {
    if (!decoder.inHeader && decoder.markSeen) {
      ++decoder.headerBytes;
      StartHeader();
      return;
    }
    decoder.markSeen = false;
  }
  if (!decoder.inHeader) {
    decoder.itemText.clear();
    return;
  }
  ++decoder.headerBytes;
  decoder.headerSum = static_cast<uint16_t>(decoder.headerSum + byte);
  ++decoder.itemByteCount;
  if (decoder.itemByteCount > kItemBufferSize) {
    // An item longer than the buffer: the whole header is dropped unlisted.
    decoder.inHeader = false;
    return;
  }
  decoder.item[decoder.itemByteCount] = byte;
  if (decoder.itemByteCount > 3 && decoder.itemText.size() < kShortStringMax) {
    decoder.itemText += static_cast<char>(byte);
  }
  if (decoder.itemByteCount < 3) return;
  uint8_t id = decoder.item[1];
  uint32_t length = (decoder.item[2] & 0x7Fu) * 256u + decoder.item[3];
  if (id == 0 && length == 0) {
    CompleteHeader();
    return;
  }
  if (decoder.itemByteCount == length + 3) {
    NoteChecksumItem(length);
    StoreHeaderItem(id, decoder.itemText);
    decoder.itemByteCount = 0;
    decoder.itemText.clear();
  }
}

void StoreHeaderItem(uint8_t id, const ShortString& data) {
  DirectoryEntry& entry = gHeaderDecoder.entry;
  for (const ItemField& field : kItemFields) {
    if (field.id != id) continue;
    switch (field.rule) {
      case ItemRule::kNumber:
        entry.*field.number = FourByteValue(data);
        break;
      case ItemRule::kFirstByte:
        entry.*field.number = data.empty() ? 0 : static_cast<uint8_t>(data[0]);
        break;
      case ItemRule::kAddress:
        entry.*field.text = RemoveSpaces(UpperCase(data)).substr(0, kAddressLength);
        break;
      case ItemRule::kName:
        entry.*field.text = (data + " <*").substr(0, kTitleLength);
        break;
      case ItemRule::kText:
        entry.*field.text = data.substr(0, kTitleLength);
        break;
    }
    return;
  }
}

bool CheckDuplicate(int32_t fileNumber) {
  SeenFileNumberList& seen = SeenFileNumbers;
  if (!seen.members.insert(fileNumber).second) {
    ++DuplicateCount;
    return true;
  }
  seen.numbers.push_back(fileNumber);
  return false;
}

void DropOpenHeader() {
  FileHeaderDecoder& decoder = gHeaderDecoder;
  decoder.inHeader = false;
  decoder.markSeen = false;
  decoder.itemByteCount = 0;
  decoder.itemText.clear();
}

void ForgetFileNumber(int32_t fileNumber) {
  SeenFileNumberList& seen = SeenFileNumbers;
  if (seen.members.erase(fileNumber) == 0) return;
  // The number was noted last, or nearly so: look from the end.
  auto found = std::find(seen.numbers.rbegin(), seen.numbers.rend(), fileNumber);
  if (found != seen.numbers.rend()) seen.numbers.erase(std::next(found).base());
}

void ClearSeenFileNumbers() {
  SeenFileNumbers.numbers.clear();
  SeenFileNumbers.members.clear();
}

uint32_t SeenFileNumberCount() {
  return static_cast<uint32_t>(SeenFileNumbers.numbers.size());
}

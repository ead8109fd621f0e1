// The file-header decoder: directory data bytes to DirectoryEntry records. It finds each
// header by its 0xAA 0x55 mark, splits it into items of id, length and data, keeps the items
// the station needs, lists every complete header, and stores the ones whose file number was
// not met before in the open directory file.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "screen/text.h"
#include "store/directory_entry.h"

constexpr uint16_t kItemBufferSize = 328;

// Kept between calls: a header may be split over any number of packets and sessions.
struct FileHeaderDecoder {
  bool markSeen = false;  // 0xAA met outside a header
  bool inHeader = false;
  uint16_t itemByteCount = 0;              // bytes of the current item so far
  uint8_t item[kItemBufferSize + 1] = {};  // positions 1 to 328
  ShortString itemText;                    // the item's data bytes, at most 255
  DirectoryEntry entry;                    // the header being built
  uint32_t headerBytes = 0;                // bytes taken as part of a header, marks included
  bool storeFailureShown = false;          // a failed append was reported since the file was opened
};

extern FileHeaderDecoder gHeaderDecoder;

// Headers started, and headers received whole (their end item arrived), in the current
// directory session; the directory request compares the whole ones with the number of files
// the server selected.
extern uint16_t HeadersStarted;
extern uint16_t HeadersCompleted;
// Both counts back to 0, when a session or a new select begins.
void ResetHeaderCounts();

// The file numbers met since the last clear, in the order met, with a hash set beside the list
// so the duplicate test stays fast for tens of thousands of numbers.
struct SeenFileNumberList {
  std::vector<int32_t> numbers;
  std::unordered_set<int32_t> members;
};

extern SeenFileNumberList SeenFileNumbers;
// A new list begins with whole headers: a header that a list cut short left open is dropped
// rather than continued with the first bytes of the new one.
void DropOpenHeader();
// Takes back a number CheckDuplicate noted for a header that could not be stored, so that the
// header is stored when it comes again.
void ForgetFileNumber(int32_t fileNumber);
// Duplicates found since program start.
extern uint32_t DuplicateCount;

// The decoder, the seen numbers, DuplicateCount and the header counts at their start state.
void ResetHeaderDecoder();

void FeedDirectoryByte(uint8_t byte);
void StoreHeaderItem(uint8_t id, const ShortString& data);
// True when `fileNumber` was met before (DuplicateCount then goes up); otherwise it is added.
bool CheckDuplicate(int32_t fileNumber);
void ClearSeenFileNumbers();
uint32_t SeenFileNumberCount();

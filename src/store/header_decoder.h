// The file-header decoder: directory data bytes to DirectoryEntry records. It finds each
// header by its 0xAA 0x55 mark, splits it into items of id, length and data, keeps the items
// the station needs, checks the header against its own checksum, lists every complete header
// that holds, and stores the ones whose file number was not met before in the open directory
// file.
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
  // The header's own check values: the 16-bit sum of its bytes so far (mark included, the data
  // of its first header checksum item left out), and which of the two checksum items it has.
  uint16_t headerSum = 0;
  bool bodyChecksumItem = false;
  bool headerChecksumItem = false;
  bool headerChecksumHolds = true;  // false when its item is not two bytes wide
  uint16_t headerChecksum = 0;
};

extern FileHeaderDecoder gHeaderDecoder;

// Headers started, headers received whole (their end item arrived), and those of them that
// arrived damaged, in the current directory session; the directory request compares the whole
// ones with the number of files the server selected, and takes a list with a damaged header
// for one not received whole.
extern uint16_t HeadersStarted;
extern uint16_t HeadersCompleted;
extern uint16_t HeadersDamaged;
// The counts back to 0, when a session or a new select begins.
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

// A header that carries a header checksum (item 0x0A) that does not hold, or only one of its two
// checksum items, arrived damaged: it is neither listed nor stored, nor is its number noted
// as seen, and a line says so. A header without checksum items is taken as it comes.
void FeedDirectoryByte(uint8_t byte);
void StoreHeaderItem(uint8_t id, const ShortString& data);
// True when `fileNumber` was met before (DuplicateCount then goes up); otherwise it is added.
bool CheckDuplicate(int32_t fileNumber);
void ClearSeenFileNumbers();
uint32_t SeenFileNumberCount();

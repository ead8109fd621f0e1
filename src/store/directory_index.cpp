// gDirectoryIndex is filled by each review from empty and kept until the next one; only the
// sort reorders its slots.
#include "store/directory_index.h"

#include "ftl0/directory_request.h"
#include "store/header_decoder.h"
#include "store/stamps.h"

DirectoryIndex gDirectoryIndex;

namespace {

// The partition sort over slots lo..hi. Of the two ranges left after partitioning, the smaller
// is sorted by recursion and the larger by the loop, which keeps the depth logarithmic; the
// ranges are disjoint, so the order in which they are sorted does not change the result.
void SortSlots(std::vector<uint32_t>& slots, const std::vector<DirectoryEntry>& entries,
               EntryBefore before, int64_t lo, int64_t hi) {
  while (lo < hi) {
    const DirectoryEntry& pivot = entries[slots[static_cast<size_t>((lo + hi) / 2)]];
    int64_t i = lo;
    int64_t j = hi;
    do {
      while (before(entries[slots[static_cast<size_t>(i)]], pivot)) ++i;
      while (before(pivot, entries[slots[static_cast<size_t>(j)]])) --j;
      if (i <= j) {
        std::swap(slots[static_cast<size_t>(i)], slots[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) SortSlots(slots, entries, before, lo, j);
      lo = i;
    } else {
      if (i < hi) SortSlots(slots, entries, before, i, hi);
      hi = j;
    }
  }
}

}  // namespace

void InitDirectoryIndex() {
  gDirectoryIndex = DirectoryIndex{};
  ResetHeaderDecoder();
  ResetRequestStamps();
  ResetDirectoryRequest();
}

void EmptyDirectoryIndex() {
  gDirectoryIndex.entries.clear();
  gDirectoryIndex.slots.clear();
}

void AddToDirectoryIndex(const DirectoryEntry& entry) {
  gDirectoryIndex.slots.push_back(static_cast<uint32_t>(gDirectoryIndex.entries.size()));
  gDirectoryIndex.entries.push_back(entry);
}

uint32_t DirectoryIndexCount() {
  return static_cast<uint32_t>(gDirectoryIndex.slots.size());
}

const DirectoryEntry& IndexedEntry(uint32_t slot) {
  return gDirectoryIndex.entries[gDirectoryIndex.slots[slot]];
}

bool UploadTimeBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
  return a.uploadTime < b.uploadTime;
}

bool FileSizeBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
  return a.fileSize < b.fileSize;
}

void ChooseIndexComparison(bool bySize) {
  gDirectoryIndex.before = bySize ? FileSizeBefore : UploadTimeBefore;
}

void SortDirectoryIndex() {
  DirectoryIndex& index = gDirectoryIndex;
  if (index.slots.empty() || index.before == nullptr) return;
  SortSlots(index.slots, index.entries, index.before, 0,
            static_cast<int64_t>(index.slots.size()) - 1);
}

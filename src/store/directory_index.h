// The review index: copies of the directory entries of the last review, and slots that refer
// to them; sorting by upload time or size moves the slot references, never the entries. The
// index grows with the directory file.
#pragma once

#include <cstdint>
#include <vector>

#include "store/directory_entry.h"

using EntryBefore = bool (*)(const DirectoryEntry& a, const DirectoryEntry& b);

struct DirectoryIndex {
  std::vector<DirectoryEntry> entries;  // the copies, in the order they were added
  std::vector<uint32_t> slots;          // slot i refers to entries[slots[i]]
  EntryBefore before = nullptr;         // the chosen comparison, none at start-up
};

extern DirectoryIndex gDirectoryIndex;

// Empty index, no comparison chosen; the rest of the store at its start state too (the header
// decoder with its seen numbers, the request stamps, the directory request's counters).
void InitDirectoryIndex();

void EmptyDirectoryIndex();
void AddToDirectoryIndex(const DirectoryEntry& entry);
uint32_t DirectoryIndexCount();
// The entry that slot `slot` (0 to count - 1) refers to.
const DirectoryEntry& IndexedEntry(uint32_t slot);

bool UploadTimeBefore(const DirectoryEntry& a, const DirectoryEntry& b);
bool FileSizeBefore(const DirectoryEntry& a, const DirectoryEntry& b);
// FileSizeBefore when `bySize`, else UploadTimeBefore.
void ChooseIndexComparison(bool bySize);
// Sorts the slots with the chosen comparison; nothing when the index is empty or no
// comparison is chosen.
void SortDirectoryIndex();

// The 74-byte record of the directory file and the review index: one satellite file header
// as the station keeps it. Integers are little-endian; each text is a length byte followed by
// its character bytes (those after the length are not significant).
#pragma once

#include <cstdint>

#include "screen/text.h"

constexpr size_t kDirectoryEntrySize = 74;
constexpr size_t kAddressLength = 6;  // destination, source
constexpr size_t kTitleLength = 21;   // title, keywords

struct DirectoryEntry {
  int32_t fileNumber = 0;
  int32_t fileSize = 0;
  ShortString destination;
  ShortString source;
  int32_t uploadTime = 0;
  ShortString title;
  int32_t downloadCount = 0;
  ShortString keywords;
  bool operator==(const DirectoryEntry&) const = default;
};

// Record layout: fileNumber 0, fileSize 4, destination 8 (1 + 6), source 15 (1 + 6),
// uploadTime 22, title 26 (1 + 21), downloadCount 48, keywords 52 (1 + 21).
void EncodeDirectoryEntry(const DirectoryEntry& entry, uint8_t* record);
// Texts longer than their field are cut; a length byte beyond the field is taken as the field.
void DecodeDirectoryEntry(const uint8_t* record, DirectoryEntry& entry);

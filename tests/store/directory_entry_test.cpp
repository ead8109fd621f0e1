/*
 * Checks how a DirectoryEntry is packed into a fixed-size record and read back. Numbers take four
 * bytes, and each text takes a length byte followed by a field of fixed width. The offsets are
 * spelled out here because a round trip alone would still pass if encoder and decoder moved a
 * field together.
 */
#include "store/directory_entry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The values sit at limits: the source and the 21-character title fill their fields exactly, -2
// needs its sign carried through all four bytes, and 255 must not be widened as a negative byte.
DirectoryEntry FullEntry() {
  DirectoryEntry entry;
  entry.fileNumber = 0x12345678;
  entry.fileSize = -2;
  entry.destination = "ALL";
  entry.source = "G0ABCD";
  entry.uploadTime = 699408000;  // 0x29B01E80
  entry.title = "Keplerian elements <*";
  entry.downloadCount = 255;
  entry.keywords = "KEPS";
  return entry;
}

TEST(DirectoryEntryRecord, FieldsLieAtTheirOffsetsLittleEndian) {
  uint8_t record[kDirectoryEntrySize];
  // A filler other than 0 exposes bytes the encoder skips, which the check of byte 73 relies on.
  std::memset(record, 0xEE, sizeof record);
  EncodeDirectoryEntry(FullEntry(), record);
  const uint8_t fileNumber[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(std::memcmp(record + 0, fileNumber, 4), 0);
  const uint8_t fileSize[] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(record + 4, fileSize, 4), 0);
  EXPECT_EQ(record[8], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 9), 3), "ALL");
  EXPECT_EQ(record[15], 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 16), 6), "G0ABCD");
  const uint8_t uploadTime[] = {0x80, 0x1E, 0xB0, 0x29};
  EXPECT_EQ(std::memcmp(record + 22, uploadTime, 4), 0);
  EXPECT_EQ(record[26], 21);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 27), 21), "Keplerian elements <*");
  const uint8_t downloadCount[] = {0xFF, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(record + 48, downloadCount, 4), 0);
  EXPECT_EQ(record[52], 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 53), 4), "KEPS");
  // The keywords field runs from 53 to 73 and "KEPS" ends at 56, so this is the last byte of its
  // unused tail.
  EXPECT_EQ(record[73], 0);  // every byte is written, none left as it was
}

TEST(DirectoryEntryRecord, DecodesWhatWasEncoded) {
  uint8_t record[kDirectoryEntrySize];
  EncodeDirectoryEntry(FullEntry(), record);
  DirectoryEntry back;
  DecodeDirectoryEntry(record, back);
  EXPECT_EQ(back, FullEntry());

  DirectoryEntry empty;
  EncodeDirectoryEntry(empty, record);
  // `back` still holds the full entry, so decoding must overwrite the old texts and numbers even
  // with empty ones.
  DecodeDirectoryEntry(record, back);
  EXPECT_EQ(back, empty);
}

TEST(DirectoryEntryRecord, TextsAreCutToTheirFields) {
  DirectoryEntry entry;
  entry.destination = "ABCDEFGH";
  entry.title = std::string(30, 't');
  // One character over the limit, the smallest excess that must be cut.
  entry.keywords = std::string(22, 'k');
  uint8_t record[kDirectoryEntrySize];
  EncodeDirectoryEntry(entry, record);
  DirectoryEntry back;
  DecodeDirectoryEntry(record, back);
  EXPECT_EQ(back.destination, "ABCDEF");
  EXPECT_EQ(back.title, std::string(21, 't'));
  EXPECT_EQ(back.keywords, std::string(21, 'k'));
}

TEST(DirectoryEntryRecord, ReadsStrangeLengthBytesSafely) {
  uint8_t record[kDirectoryEntrySize];
  // Neighbouring bytes differ, so a text read from the wrong place or at the wrong length shows.
  // The source, for example, starts at byte 16 with 'q', and its length of 2 must give "qr".
  for (size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<uint8_t>('a' + i % 26);
  record[8] = 200;  // beyond its field: the whole field
  record[15] = 2;   // the bytes after the length are not part of the text
  record[26] = 255;
  record[52] = 0;
  DirectoryEntry back;
  DecodeDirectoryEntry(record, back);
  EXPECT_EQ(back.destination, std::string(reinterpret_cast<char*>(record + 9), 6));
  EXPECT_EQ(back.source, std::string(reinterpret_cast<char*>(record + 16), 2));
  EXPECT_EQ(back.title, std::string(reinterpret_cast<char*>(record + 27), 21));
  EXPECT_EQ(back.keywords, "");
}

}  // namespace

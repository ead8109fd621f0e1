/*
 * Feeds raw bytes to the directory header decoder and checks the outcome in three places: the
 * entries in the directory file, the lines in the scroll-back and on the screen, and the global
 * counters. Feed hands over bytes in pieces of any size, and Stored reads back what has been
 * written so far. Expected entries for the real headers come from a second, plain reading of a
 * text list, so the decoder is not compared with itself. Decoder state is global and outlives a
 * Feed call and even a closed file.
 */
#include "store/header_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "console/scrollback.h"
#include "ftl0/directory_request.h"
#include "screen/console.h"
#include "store/directory_test_support.h"
#include "store/listing.h"
#include "store/transfer_files.h"
#include "support/station_fixture.h"

namespace {

using namespace directory_test;

constexpr char kDirectoryName[] = "PACSAT.DIR";

class HeaderDecoderTest : public StationFixture {
 protected:
  void SetUp() override {
    StationFixture::SetUp();
    ASSERT_EQ(OpenDirectoryFile(kDirectoryName), kFileOk);
  }
  void TearDown() override {
    CloseTransferFiles();
    StationFixture::TearDown();
  }

  void Feed(const std::string& bytes) {
    HandleDirectoryData(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
  }

  // Closes the directory file before reading it, then opens it again so that later Feed calls can
  // still store. Entries survive the reopening.
  std::vector<DirectoryEntry> Stored() {
    CloseTransferFiles();
    std::vector<DirectoryEntry> entries = Entries(ReadStationFile(kDirectoryName));
    EXPECT_EQ(OpenDirectoryFile(kDirectoryName), kFileOk);
    return entries;
  }
};

// ---------------------------------------------------------------------------------------
// The real headers of the shared fixtures.

struct FixtureHeader {
  std::vector<Item> items;
};

uint8_t HexByte(const std::string& text, size_t at) {
  return static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16));
}

// One header per line, split by tabs: the first three fields are passed over, each later one is
// hex id, colon and hex data, so "22:4869" becomes item 0x22 with the data "Hi". Id 0 ends the
// list. A file that cannot be opened gives an empty list.
std::vector<FixtureHeader> ReadFixtureHeaders(const std::string& path) {
  std::vector<FixtureHeader> headers;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    FixtureHeader header;
    for (int column = 0; std::getline(fields, field, '\t'); ++column) {
      if (column < 3) continue;
      size_t colon = field.find(':');
      uint16_t id = static_cast<uint16_t>(std::stoi(field.substr(0, colon), nullptr, 16));
      std::string data;
      for (size_t at = colon + 1; at + 1 < field.size(); at += 2) {
        data += static_cast<char>(HexByte(field, at));
      }
      if (id == 0) break;
      header.items.push_back({static_cast<uint8_t>(id), data});
    }
    headers.push_back(header);
  }
  return headers;
}

// Takes at most four bytes, lowest first, and leaves missing ones 0: the bytes 34 12 give 0x1234.
uint32_t LittleEndian(const std::string& data) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i) {
    // The cast to uint8_t comes first because a signed char of 0xFF would widen to 0xFFFFFFFF and
    // set the higher bytes too.
    value |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
  }
  return value;
}

// Blanks go before the cut to six characters: "k1 ab c-12" becomes "K1ABC-12" and then "K1ABC-".
// Cutting first would leave only "K1AB".
std::string Address(const std::string& data) {
  std::string text;
  for (char c : data) {
    if (c == ' ') continue;
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text.substr(0, 6);
}

// The entry the station keeps of a header, made from the fixture's item list.
DirectoryEntry ExpectedEntry(const FixtureHeader& header) {
  DirectoryEntry entry;
  // Items are applied in header order, so the last one to set a field wins: a name (0x02) after a
  // title (0x22) replaces it. Fields no item sets keep their defaults.
  for (const Item& item : header.items) {
    switch (item.id) {
      case 0x01:
        entry.fileNumber = static_cast<int32_t>(LittleEndian(item.data));
        break;
      case 0x02:
        // The mark is added before the cut to 21: "FILE.TXT" becomes "FILE.TXT <*", a name of 19
        // characters keeps only " <", and one of 21 shows no mark.
        entry.title = (item.data + " <*").substr(0, 21);
        break;
      case 0x04:
        entry.fileSize = static_cast<int32_t>(LittleEndian(item.data));
        break;
      case 0x10:
        entry.source = Address(item.data);
        break;
      case 0x12:
        entry.uploadTime = static_cast<int32_t>(LittleEndian(item.data));
        break;
      case 0x13:
        // Index 0 of an empty std::string is a null character, so an item without data counts as
        // 0. The cast keeps 0xC8 as 200, not -56.
        entry.downloadCount = static_cast<uint8_t>(item.data[0]);
        break;
      case 0x14:
        entry.destination = Address(item.data);
        break;
      case 0x22:
        entry.title = item.data.substr(0, 21);
        break;
      case 0x23:
        entry.keywords = item.data.substr(0, 21);
        break;
      default:
        break;
    }
  }
  return entry;
}

TEST_F(HeaderDecoderTest, RealHeadersDecodeAlikeHoweverThePacketsSplitThem) {
  std::string fixtures = SharedFixturesFolder();
  if (fixtures.empty()) GTEST_SKIP() << "../shared/fixtures is not there";
  std::string stream = ReadWholeFile(fixtures + "/pacsat-headers-falconsat3.bin");
  std::vector<FixtureHeader> headers =
      ReadFixtureHeaders(fixtures + "/pacsat-headers-falconsat3.txt");
  ASSERT_EQ(headers.size(), 410u);

  std::vector<DirectoryEntry> listed;
  std::vector<DirectoryEntry> kept;
  std::set<int32_t> numbers;
  for (const FixtureHeader& header : headers) {
    listed.push_back(ExpectedEntry(header));
    // insert reports true only for a number not met before, so kept holds the first header of each
    // number, in arrival order. The 35 duplicates expected below are 410 - 375.
    if (numbers.insert(listed.back().fileNumber).second) kept.push_back(listed.back());
  }
  ASSERT_EQ(kept.size(), 375u);

  std::mt19937 random(20180305);
  std::uniform_int_distribution<size_t> randomSize(1, 300);
  struct Split {
    const char* name;
    std::function<size_t()> next;
  } splits[] = {
      {"1", [] { return size_t{1}; }},          {"7", [] { return size_t{7}; }},
      {"128", [] { return size_t{128}; }},      {"250", [] { return size_t{250}; }},
      {"whole", [&] { return stream.size(); }}, {"random", [&] { return randomSize(random); }},
  };
  for (const Split& split : splits) {
    SCOPED_TRACE(split.name);
    // Each split starts from nothing. Without the decoder reset the numbers of the split before
    // would still count as seen, and all 410 headers would be duplicates.
    CloseTransferFiles();
    ASSERT_EQ(EraseFile(kDirectoryName), kFileOk);
    ASSERT_EQ(OpenDirectoryFile(kDirectoryName), kFileOk);
    ResetHeaderDecoder();
    ClearScrollback();

    for (size_t at = 0; at < stream.size();) {
      size_t size = std::min(split.next(), stream.size() - at);
      Feed(stream.substr(at, size));
      at += size;
    }

    EXPECT_EQ(HeadersStarted, 410);
    EXPECT_EQ(DuplicateCount, 35u);
    EXPECT_FALSE(gHeaderDecoder.inHeader);
    EXPECT_EQ(Stored(), kept);
    std::vector<std::string> lines = ScrollbackLines();
    ASSERT_EQ(lines.size(), 300u);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), kListingLineLength);
      EXPECT_EQ(lines[i], ListingLineText(listed[110 + i])) << "listed header " << 110 + i;
    }
  }
  // The first header as the operator sees it.
  EXPECT_EQ(ListingLineText(listed[0]),
            "1A7    550     G8TZJ  EA6WQ  09:28:58  04-Mar-2018 Tnx !!                0  ");
  // Header 391 has keywords but no title: its file name stands in.
  EXPECT_EQ(listed[391].title.substr(listed[391].title.size() - 3), " <*");
}

// ---------------------------------------------------------------------------------------
// Edge cases.

TEST_F(HeaderDecoderTest, MarkInsideAHeaderIsItemData) {
  // AA 55 starts a header, but here it lies in the data of item 0x22. The item's length carries
  // the decoder past it, so no second header starts.
  Feed(HeaderBytes({{0x01, Le32(0x42)}, {0x22, std::string("A\xAA\x55Z")}}));
  EXPECT_EQ(HeadersStarted, 1);
  std::vector<DirectoryEntry> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].fileNumber, 0x42);
  EXPECT_EQ(stored[0].title, std::string("A\xAA\x55Z"));
}

TEST_F(HeaderDecoderTest, MarkNeedsBothBytesOutsideAHeader) {
  std::string header = HeaderBytes({{0x01, Le32(7)}});
  // 0xAA, other bytes, then 0x55 start a header; 0x55 alone does not.
  Feed("\xAA\x01\x02" + header.substr(1));
  EXPECT_EQ(HeadersStarted, 1);
  // The same header without its 0xAA. The 0xAA that opened the first header must be used up by
  // then, or this 0x55 would start a second one.
  Feed(header.substr(1));
  EXPECT_EQ(HeadersStarted, 1);
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(HeaderDecoderTest, ItemRules) {
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::function<void(const DirectoryEntry&)> check;
  } cases[] = {
      {"name without a later title",
       {{0x02, "FILE.TXT"}},
       [](const DirectoryEntry& e) { EXPECT_EQ(e.title, "FILE.TXT <*"); }},
      {"name then title",
       {{0x02, "FILE.TXT"}, {0x22, "Real title"}},
       [](const DirectoryEntry& e) { EXPECT_EQ(e.title, "Real title"); }},
      {"title then name",
       {{0x22, "Real title"}, {0x02, "FILE.TXT"}},
       [](const DirectoryEntry& e) { EXPECT_EQ(e.title, "FILE.TXT <*"); }},
      {"neither",
       {{0x23, "keys"}},
       [](const DirectoryEntry& e) {
         EXPECT_EQ(e.title, "");
         EXPECT_EQ(e.keywords, "keys");
       }},
      {"long name",
       {{0x02, "ABCDEFGHIJKLMNOPQRSTU"}},
       [](const DirectoryEntry& e) { EXPECT_EQ(e.title, "ABCDEFGHIJKLMNOPQRSTU"); }},
      {"addresses",
       {{0x10, "k1 ab c-12"}, {0x14, " n0call7"}},
       [](const DirectoryEntry& e) {
         EXPECT_EQ(e.source, "K1ABC-");
         EXPECT_EQ(e.destination, "N0CALL");
       }},
      {"title and keywords cut to 21",
       {{0x22, "0123456789012345678901234"}, {0x23, "abcdefghijklmnopqrstuvwxyz"}},
       [](const DirectoryEntry& e) {
         EXPECT_EQ(e.title, "012345678901234567890");
         EXPECT_EQ(e.keywords, "abcdefghijklmnopqrstu");
       }},
      {"short numbers read missing bytes as 0",
       {{0x01, "\x34\x12"}, {0x04, "\x05"}, {0x12, ""}, {0x13, ""}},
       [](const DirectoryEntry& e) {
         EXPECT_EQ(e.fileNumber, 0x1234);
         EXPECT_EQ(e.fileSize, 5);
         EXPECT_EQ(e.uploadTime, 0);
         EXPECT_EQ(e.downloadCount, 0);
       }},
      {"download count is the first byte",
       {{0x13, "\xC8\x01"}},
       [](const DirectoryEntry& e) { EXPECT_EQ(e.downloadCount, 200); }},
      {"negative numbers",
       {{0x01, Le32(0xFFFFFFFE)}, {0x12, Le32(0x80000000)}},
       [](const DirectoryEntry& e) {
         EXPECT_EQ(e.fileNumber, -2);
         EXPECT_EQ(e.uploadTime, INT32_MIN);
       }},
      {"unknown items skipped by their length",
       {{0x26, std::string(200, 'x')}, {0x01, Le32(9)}},
       [](const DirectoryEntry& e) { EXPECT_EQ(e.fileNumber, 9); }},
  };
  // Cases get 1001 and up. Three carry a file number of their own, which comes later and wins;
  // 0x1234, -2 and 9 differ from one another and from the rest, so they are no repeats either.
  int fileNumber = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items = c.items;
    // A distinct file number first, so no case is taken for a repeat of another.
    items.insert(items.begin(), {0x01, Le32(static_cast<uint32_t>(++fileNumber))});
    size_t before = Stored().size();
    Feed(HeaderBytes(items));
    std::vector<DirectoryEntry> stored = Stored();
    ASSERT_EQ(stored.size(), before + 1);
    c.check(stored.back());
  }
}

TEST_F(HeaderDecoderTest, AnItemLongerThanTheBufferDropsItsHeader) {
  // The two bytes after the id are the length, high byte first: 0x01 0x46 is 256 + 70 = 326. The
  // three zero bytes fed after the data are the end item, with id 0 and length 0.
  std::string longItem = std::string{0x22, 0x01, 0x46} + std::string(326, 'x');  // length 326
  Feed("\xAA\x55" + ItemBytes({0x01, Le32(5)}) + longItem + std::string(3, '\0'));
  EXPECT_FALSE(gHeaderDecoder.inHeader);
  // The header is dropped as a whole: its file number item came through in full, yet nothing is
  // listed or stored.
  EXPECT_EQ(gScrollback.available, 0);
  EXPECT_TRUE(Stored().empty());
  // A length of 325 still fits, and the next header after a dropped one decodes.
  std::string fits = std::string{0x22, 0x01, 0x45} + std::string(325, 'y');
  Feed("\xAA\x55" + ItemBytes({0x01, Le32(6)}) + fits + std::string(3, '\0'));
  std::vector<DirectoryEntry> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].fileNumber, 6);
  EXPECT_EQ(stored[0].title, std::string(21, 'y'));
}

// A header that carries check values is taken only when they hold; one damaged on its way is
// neither listed nor stored, and its number is not noted, so a sound copy is stored later.
TEST_F(HeaderDecoderTest, HeaderChecksumDecidesWhetherAHeaderIsTaken) {
  const std::string kDamagedLine = "A header arrived damaged and is not stored.";
  auto sealed = [](uint32_t number) { return SealedHeader(UserItems(number, 1000)); };
  // Flips one bit, which is certain to change the byte. Offset 5 is the first byte of the file
  // number, after two mark bytes and three of item head. Offset size - 4 is the last checksum
  // byte, just before the end item.
  auto changedAt = [&](uint32_t number, size_t at) {
    std::string bytes = sealed(number);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  // A header checksum item that holds, but no body checksum: the 0x09 item's id changed.
  auto headerChecksumOnly = [&](uint32_t number) {
    std::string bytes = sealed(number);
    // Counted from the end: 3 bytes of end item, then 5 for the header checksum item and 5 for the
    // body checksum item, each with 3 bytes of head and 2 of data.
    const size_t bodyChecksumAt = bytes.size() - 3 - 5 - 5;
    bytes[bodyChecksumAt] = 0x5A;
    // The changed id would break the header checksum too. Computing it anew leaves the missing
    // body checksum as the only reason to refuse the header.
    PutHeaderChecksum(bytes);
    return bytes;
  };
  struct Case {
    const char* name;
    std::function<std::string(uint32_t)> header;
    bool damaged;
  } cases[] = {
      {"sealed", sealed, false},
      {"no checksum items", [](uint32_t n) { return UserHeader(n, 1000); }, false},
      {"mark parted by other bytes",
       [&](uint32_t n) { return "\xAA\x01\x02" + sealed(n).substr(1); }, false},
      {"a byte of the file number changed", [&](uint32_t n) { return changedAt(n, 5); }, true},
      {"a byte of the title changed",
       [&](uint32_t n) { return changedAt(n, sealed(n).find("Hello")); }, true},
      {"the checksum changed", [&](uint32_t n) { return changedAt(n, sealed(n).size() - 4); },
       true},
      {"a body checksum and no header checksum",
       [](uint32_t n) {
         std::vector<Item> items = UserItems(n, 1000);
         items.push_back({0x09, "\x34\x12"});
         return HeaderBytes(items);
       },
       true},
      {"a header checksum and no body checksum", headerChecksumOnly, true},
      {"a header checksum three bytes wide",
       [](uint32_t n) {
         std::vector<Item> items = UserItems(n, 1000);
         items.push_back({0x09, "\x34\x12"});
         items.push_back({0x0A, std::string(3, '\0')});
         return HeaderBytes(items);
       },
       true},
  };
  uint32_t number = 0x900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    const size_t stored = Stored().size();
    const int listed = gScrollback.available;
    const uint16_t damaged = HeadersDamaged;
    const uint16_t completed = HeadersCompleted;
    // Removes the message of the case before, which ScreenShows would otherwise find for a sound
    // header.
    ClearWindow();
    Feed(c.header(number));
    EXPECT_FALSE(gHeaderDecoder.inHeader);
    // A damaged header still counts as completed, so HeadersDamaged counts a part of
    // HeadersCompleted.
    EXPECT_EQ(HeadersCompleted, completed + 1);
    EXPECT_EQ(HeadersDamaged, damaged + (c.damaged ? 1 : 0));
    EXPECT_EQ(gScrollback.available, listed + (c.damaged ? 0 : 1));
    EXPECT_EQ(ScreenShows(kDamagedLine), c.damaged);
    std::vector<DirectoryEntry> after = Stored();
    ASSERT_EQ(after.size(), stored + (c.damaged ? 0 : 1));
    if (!c.damaged) {
      EXPECT_EQ(after.back().fileNumber, static_cast<int32_t>(number));
      // A sound header must not be fed twice here: its number is noted, and the repeat would spoil
      // the count of 0 duplicates at the end.
      continue;
    }
    // The number was not noted as seen: the sound header that comes again is stored.
    Feed(sealed(number));
    after = Stored();
    ASSERT_EQ(after.size(), stored + 1);
    EXPECT_EQ(after.back().fileNumber, static_cast<int32_t>(number));
  }
  EXPECT_EQ(DuplicateCount, 0u);
}

TEST_F(HeaderDecoderTest, RepeatedNumberIsListedAndReportedButNotStored) {
  Feed(UserHeader(0x300, 1000, "ALL", "First"));
  Feed(UserHeader(0x300, 2000, "ALL", "Second"));
  EXPECT_EQ(DuplicateCount, 1u);
  EXPECT_EQ(gScrollback.available, 2);
  std::vector<DirectoryEntry> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].title, "First");
  std::string text = TerminalText();
  // Searched from the second title on, so the report must follow the line it refers to; the line
  // breaks around it show that it has a row to itself.
  size_t second = text.find("Second");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(text.find("\n^ Duplicate Header\n", second), std::string::npos);
}

TEST_F(HeaderDecoderTest, HeaderWithoutAnOpenDirectoryFileIsOnlyListed) {
  CloseTransferFiles();
  Feed(UserHeader(0x301, 1000));
  EXPECT_EQ(gScrollback.available, 1);
  EXPECT_TRUE(ScreenShows("301    1769"));
  EXPECT_TRUE(ReadStationFile(kDirectoryName).empty());
}

TEST_F(HeaderDecoderTest, AHeaderCutOffGoesOnWithTheNextBytes) {
  std::string header = UserHeader(0x302, 1000);
  // The decoder keeps its progress through these 20 bytes itself. Closing the file does not touch
  // it, so the rest completes the same header.
  Feed(header.substr(0, 20));
  CloseTransferFiles();  // the session ends inside the header
  ASSERT_EQ(OpenDirectoryFile(kDirectoryName), kFileOk);
  Feed(header.substr(20));
  std::vector<DirectoryEntry> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].fileNumber, 0x302);
  EXPECT_EQ(HeadersStarted, 1);
}

TEST_F(HeaderDecoderTest, FailedAppendIsReportedOnce) {
  // No free space makes both appends fail. The two numbers differ, since a repeat would not be
  // appended and could not show that the second failure is silent.
  files->freeBytes = 0;
  Feed(UserHeader(0x303, 1000));
  Feed(UserHeader(0x304, 1000));
  files->freeBytes = -1;
  std::string text = TerminalText();
  size_t first = text.find("Disk drive is not ready.");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("Disk drive is not ready.", first + 1), std::string::npos);
  EXPECT_EQ(gScrollback.available, 2);
}

TEST(SeenFileNumbers, DuplicateTestKeepsTheOrderAndCounts) {
  // This test has no fixture, so it resets the global state itself, here and at its end.
  ResetHeaderDecoder();
  EXPECT_FALSE(CheckDuplicate(5));
  EXPECT_FALSE(CheckDuplicate(-5));
  EXPECT_TRUE(CheckDuplicate(5));
  EXPECT_FALSE(CheckDuplicate(0));
  // Numbers are kept in order of arrival with their sign, so 5 and -5 are two numbers, and the
  // repeated 5 is not added again.
  EXPECT_EQ(SeenFileNumbers.numbers, (std::vector<int32_t>{5, -5, 0}));
  EXPECT_EQ(DuplicateCount, 1u);
  ClearSeenFileNumbers();
  EXPECT_EQ(SeenFileNumberCount(), 0u);
  EXPECT_FALSE(CheckDuplicate(5));
  EXPECT_EQ(DuplicateCount, 1u);  // kept until the program starts again
  // Far past the 10000 numbers of a fixed list.
  for (int32_t n = 1; n <= 60000; ++n) CheckDuplicate(n * 7);
  // The 60000 multiples of 7 are all new and join the 5 from above, which is not one of them.
  EXPECT_EQ(SeenFileNumberCount(), 60001u);
  EXPECT_TRUE(CheckDuplicate(7 * 59999));
  ResetHeaderDecoder();
}

}  // namespace

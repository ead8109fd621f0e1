#include "store/file_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "store/file_check.h"
#include "support/platform_fixture.h"

namespace {

using namespace header_item;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

std::string Item(uint16_t id, const std::string& data) {
  return Bytes({id & 0xFF, id >> 8, static_cast<int>(data.size())}) + data;
}

const std::string kMark = Bytes({0xAA, 0x55});
const std::string kEndItem = Bytes({0, 0, 0});

// A message as a ground station makes one: every mandatory and extended item, two
// destinations, some optional items and one user-defined item.
FileHeader SampleMessage() {
  FileHeader h;
  h.createTime = 1796083200;
  h.modifyTime = 1796083201;
  h.source = "G0ABC";
  h.uploader = "G0ABC ";
  h.uploadTime = 0;
  h.downloadCount = 0;
  h.destinations = {{"ALL", "      ", 0}, {"N0CALL", "      ", 0}};
  h.expireTime = 1796083200 + 86400;
  h.priority = 0;
  h.compression = compression::kNone;
  h.title = "Hello from the pass";
  h.keywords = "test";
  h.userFileName = "HELLO.TXT";
  h.otherItems = {{0x8001, Bytes({1, 2, 3})}};
  return h;
}

std::string SealedFile(FileHeader header, const std::string& body) {
  SealFileHeader(header, body);
  return EncodeFileHeader(header) + body;
}

// ---------------------------------------------------------------------------------------
// The real headers of the shared fixtures: one after another in the .bin, their items in the
// .txt (index, offset, length, then IIII:DATA for each item).

struct RealHeader {
  size_t offset = 0;
  size_t length = 0;
  std::vector<HeaderItem> items;  // the end item not included
};

std::vector<RealHeader> ReadRealHeaders(const std::string& path) {
  std::vector<RealHeader> headers;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    RealHeader header;
    for (int column = 0; std::getline(fields, field, '\t'); ++column) {
      if (column == 1) header.offset = std::stoul(field);
      if (column == 2) header.length = std::stoul(field);
      if (column < 3) continue;
      const size_t colon = field.find(':');
      const auto id = static_cast<uint16_t>(std::stoul(field.substr(0, colon), nullptr, 16));
      std::string data;
      for (size_t at = colon + 1; at + 1 < field.size(); at += 2) {
        data += static_cast<char>(std::stoul(field.substr(at, 2), nullptr, 16));
      }
      if (id != kEnd) header.items.push_back({id, data});
    }
    headers.push_back(header);
  }
  return headers;
}

TEST(FileHeaderFixtures, EveryRealHeaderDecodesWholeWithItsChecksumAndRoundTrips) {
  const std::string fixtures = SharedFixturesFolder();
  if (fixtures.empty()) GTEST_SKIP() << "../shared/fixtures is not there";
  const std::string all = ReadWholeFile(fixtures + "/pacsat-headers-falconsat3.bin");
  const std::vector<RealHeader> real = ReadRealHeaders(fixtures + "/pacsat-headers-falconsat3.txt");
  ASSERT_EQ(real.size(), 410u);
  int extended = 0;
  for (size_t i = 0; i < real.size(); ++i) {
    SCOPED_TRACE("header " + std::to_string(i));
    // Decoded from the stream with everything after it still there.
    const DecodedHeader decoded = DecodeFileHeader(std::string_view(all).substr(real[i].offset));
    ASSERT_EQ(decoded.status, HeaderStatus::kComplete) << decoded.problem;
    EXPECT_EQ(decoded.length, real[i].length);
    EXPECT_EQ(decoded.items, real[i].items);
    EXPECT_TRUE(decoded.notes.empty()) << decoded.notes.front();
    EXPECT_EQ(decoded.header.bodyOffset, decoded.length);
    ASSERT_TRUE(decoded.headerChecksumAt.has_value());
    const std::string_view bytes = std::string_view(all).substr(real[i].offset, real[i].length);
    EXPECT_EQ(HeaderChecksumOf(bytes, *decoded.headerChecksumAt), decoded.header.headerChecksum);
    // The file is longer than its header; what is here of it is sound so far.
    EXPECT_EQ(CheckFileStart(bytes, bytes.size()).verdict, FileVerdict::kSound);

    const std::string encoded = EncodeFileHeader(decoded.header);
    EXPECT_EQ(DecodeFileHeader(encoded).header, decoded.header);
    // Extended headers come in the encoder's order, so their bytes come back exactly; the
    // satellite's short log headers carry the upload time between 0x06 and 0x07.
    if (decoded.header.source) {
      ++extended;
      EXPECT_EQ(encoded, bytes);
    }
  }
  EXPECT_EQ(extended, 81);
}

// ---------------------------------------------------------------------------------------
// Headers broken in every way the decoder tells apart.

struct BrokenCase {
  const char* name;
  std::string bytes;
  HeaderStatus status;
  const char* problem;  // a part of the problem text
};

TEST(FileHeaderDecoding, BrokenAndUnfinishedHeadersAreReportedInPlainWords) {
  const std::string number = Item(kFileNumber, Bytes({1, 0, 0, 0}));
  std::string endless = kMark;
  while (endless.size() < kMaxHeaderLength + 300) endless += Item(0x8002, std::string(250, 'x'));
  const BrokenCase cases[] = {
      {"empty", "", HeaderStatus::kIncomplete, "inside the header's mark"},
      {"half a mark", Bytes({0xAA}), HeaderStatus::kIncomplete, "inside the header's mark"},
      {"plain text", "Hello", HeaderStatus::kBroken, "does not begin with 0xAA 0x55"},
      {"mark reversed", Bytes({0x55, 0xAA, 0, 0, 0}), HeaderStatus::kBroken, "0xAA 0x55"},
      {"second mark byte wrong", Bytes({0xAA, 0x56}), HeaderStatus::kBroken, "0xAA 0x55"},
      {"mark only", kMark, HeaderStatus::kIncomplete, "before its end item"},
      {"item head cut", kMark + Bytes({1, 0}), HeaderStatus::kIncomplete, "before its end item"},
      {"item data cut", kMark + Bytes({0x22, 0, 10}) + "abc", HeaderStatus::kIncomplete,
       "item 0x22 (title) at byte 2 needs 10 data bytes and only 3 follow"},
      {"no end item", kMark + number, HeaderStatus::kIncomplete, "before its end item"},
      {"end item cut", kMark + number + Bytes({0, 0}), HeaderStatus::kIncomplete,
       "before its end item"},
      {"user-defined item cut", kMark + Bytes({0x01, 0x80, 255}), HeaderStatus::kIncomplete,
       "item 0x8001 at byte 2 needs 255"},
      {"never ends", endless, HeaderStatus::kBroken, "no end item within the 65535 bytes"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedHeader decoded = DecodeFileHeader(c.bytes);
    EXPECT_EQ(decoded.status, c.status);
    EXPECT_NE(decoded.problem.find(c.problem), std::string::npos) << decoded.problem;
    // As a whole file, an unfinished header is wrong.
    const FileCheck whole = CheckWholeFile(c.bytes);
    EXPECT_EQ(whole.verdict, FileVerdict::kWrong);
    EXPECT_NE(whole.problem.find(c.problem), std::string::npos) << whole.problem;
  }
}

TEST(FileHeaderDecoding, EveryPrefixOfAGoodHeaderIsUnfinishedAndKeepsTheItemsSoFar) {
  const std::string file = SealedFile(SampleMessage(), "body");
  const size_t length = DecodeFileHeader(file).length;
  for (size_t size = 0; size < length; ++size) {
    // A copy of exactly `size` bytes, so a read past it is a fault the sanitizers see.
    const std::string prefix = file.substr(0, size);
    const DecodedHeader decoded = DecodeFileHeader(prefix);
    ASSERT_EQ(decoded.status, HeaderStatus::kIncomplete) << size;
    EXPECT_EQ(CheckFileStart(prefix, size).verdict, FileVerdict::kUndecided) << size;
    if (size >= 9) {
      EXPECT_FALSE(decoded.items.empty()) << "the file number item is read";
    }
  }
  EXPECT_EQ(DecodeFileHeader(file.substr(0, length)).status, HeaderStatus::kComplete);
}

// Readable headers that a well-made one would not be: decoded, with a note saying what.
TEST(FileHeaderDecoding, OddButReadableHeadersDecodeWithANote) {
  FileHeader sample;
  std::string mandatory = EncodeFileHeader(sample);
  mandatory.resize(mandatory.size() - kEndItem.size());
  struct NoteCase {
    const char* name;
    std::string items;  // after the mandatory items
    const char* note;
  };
  const NoteCase cases[] = {
      {"short source address", Item(kUploader, "G0ABC"),
       "item 0x11 (AX.25 uploader) has 5 data bytes instead of 6"},
      {"repeated title", Item(kTitle, "one") + Item(kTitle, "two"),
       "item 0x22 (title) is repeated; the first one counts"},
      {"downloader without destination", Item(kDownloader, "      "),
       "item 0x15 (AX.25 downloader) does not follow a destination of its own"},
      {"second downloader",
       Item(kDestination, "ALL") + Item(kDownloader, "      ") + Item(kDownloader, "      "),
       "does not follow a destination of its own"},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedHeader decoded = DecodeFileHeader(mandatory + c.items + kEndItem);
    ASSERT_EQ(decoded.status, HeaderStatus::kComplete) << decoded.problem;
    ASSERT_EQ(decoded.notes.size(), 1u);
    EXPECT_NE(decoded.notes[0].find(c.note), std::string::npos) << decoded.notes[0];
  }

  // Only the file number: every other mandatory item is named as missing, a short number
  // reads its missing bytes as 0.
  const DecodedHeader sparse =
      DecodeFileHeader(kMark + Item(kFileNumber, Bytes({7, 1})) + kEndItem);
  ASSERT_EQ(sparse.status, HeaderStatus::kComplete);
  EXPECT_EQ(sparse.header.fileNumber, 0x107u);
  ASSERT_EQ(sparse.notes.size(), 11u);
  EXPECT_EQ(sparse.notes[0], "item 0x01 (file number) has 2 data bytes instead of 4");
  EXPECT_EQ(sparse.notes[1], "mandatory item 0x02 (file name) is missing");
  EXPECT_EQ(sparse.notes[10], "mandatory item 0x0B (body offset) is missing");
}

// ---------------------------------------------------------------------------------------
// Encoding.

TEST(FileHeaderEncoding, ASealedMessageDecodesToWhatWasEncodedAndPassesItsChecks) {
  const std::string body = "Greetings from the station.\r\n";
  FileHeader header = SampleMessage();
  SealFileHeader(header, body);
  const std::string encoded = EncodeFileHeader(header);
  const DecodedHeader decoded = DecodeFileHeader(encoded + body);
  ASSERT_EQ(decoded.status, HeaderStatus::kComplete) << decoded.problem;
  EXPECT_TRUE(decoded.notes.empty());
  EXPECT_EQ(decoded.header, header);
  EXPECT_EQ(decoded.length, encoded.size());
  EXPECT_EQ(header.bodyOffset, encoded.size());
  EXPECT_EQ(header.fileSize, encoded.size() + body.size());
  EXPECT_EQ(header.bodyChecksum, ByteSum(body));
  EXPECT_EQ(CheckWholeFile(encoded + body).verdict, FileVerdict::kSound);

  // Items in the definition's order, each destination followed by its own 0x15 and 0x16,
  // the user-defined item last.
  std::vector<uint16_t> ids;
  for (const HeaderItem& item : decoded.items) ids.push_back(item.id);
  const std::vector<uint16_t> expected = {
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12,
      0x13, 0x14, 0x15, 0x16, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x22, 0x23, 0x26, 0x8001};
  EXPECT_EQ(ids, expected);
}

TEST(FileHeaderEncoding, FixedWidthItemsArePaddedOrCutAndLongTextsCutTo255) {
  FileHeader header;
  header.fileName = "AB";
  header.extension = "TOOLONG";
  header.uploader = "N0CALLXX";
  header.title = std::string(300, 't');
  const DecodedHeader decoded = DecodeFileHeader(EncodeFileHeader(header));
  ASSERT_EQ(decoded.status, HeaderStatus::kComplete);
  EXPECT_TRUE(decoded.notes.empty());
  EXPECT_EQ(decoded.header.fileName, "AB      ");
  EXPECT_EQ(decoded.header.extension, "TOO");
  EXPECT_EQ(decoded.header.uploader, "N0CALL");
  EXPECT_EQ(decoded.header.title, std::string(255, 't'));
}

// ---------------------------------------------------------------------------------------
// A file against its header.

TEST(FileCheck, AWholeFileIsCheckedOnSizeAndBothChecksums) {
  const std::string body = "The body of the file, long enough to change a byte in.";
  const std::string good = SealedFile(SampleMessage(), body);
  const size_t headerLength = DecodeFileHeader(good).length;
  auto changed = [&](size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] + 1);
    return bytes;
  };
  // The same header without its two checksum items, its size and body offset made to match.
  std::vector<HeaderItem> items;
  size_t noChecksumsLength = kMark.size() + kEndItem.size();
  for (const HeaderItem& item : DecodeFileHeader(good).items) {
    if (item.id == kBodyChecksum || item.id == kHeaderChecksum) continue;
    items.push_back(item);
    noChecksumsLength += 3 + item.data.size();
  }
  std::string noChecksums = kMark;
  for (HeaderItem& item : items) {
    if (item.id == kFileSize) item.data = ItemBytes(noChecksumsLength + body.size(), 4);
    if (item.id == kBodyOffset) item.data = ItemBytes(noChecksumsLength, 2);
    noChecksums += Item(item.id, item.data);
  }
  noChecksums += kEndItem;
  // One of the two checksum items no longer one by a changed id byte: what is left passes on
  // its own, so only the pair shows the fault.
  const DecodedHeader sealed = DecodeFileHeader(good);
  auto idChanged = [&](uint16_t id) {
    size_t at = kMark.size();
    for (const HeaderItem& item : sealed.items) {
      if (item.id == id) break;
      at += 3 + item.data.size();
    }
    std::string bytes = good;
    bytes[at] = 0x5A;  // an id no header defines
    return bytes;
  };

  struct Case {
    const char* name;
    std::string file;
    std::string problem;  // empty for a sound file
  };
  const Case cases[] = {
      {"sound", good, ""},
      {"a body byte changed", changed(headerLength + 10), "does not hold: the body sums to"},
      {"a header byte changed", changed(headerLength - 10), "does not hold: the header sums to"},
      {"one byte added", good + "x",
       "the file holds " + std::to_string(good.size() + 1) + " bytes, more than the " +
           std::to_string(good.size())},
      {"one byte lost", good.substr(0, good.size() - 1),
       "bytes and its header says " + std::to_string(good.size())},
      {"a byte lost inside the header", good.substr(0, 30) + good.substr(31), "header"},
      {"no checksums, sound", noChecksums + body, ""},
      {"no checksums, body changed but size right",
       noChecksums + changed(headerLength + 1).substr(headerLength), ""},
      {"no checksums, a byte lost", noChecksums + body.substr(1), "bytes and its header says"},
      {"the header checksum's id changed", idChanged(kHeaderChecksum),
       "the header has a body checksum but no header checksum"},
      {"the body checksum's id changed", idChanged(kBodyChecksum),
       "the header has a header checksum but no body checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileCheck check = CheckWholeFile(c.file);
    if (c.problem.empty()) {
      EXPECT_EQ(check.verdict, FileVerdict::kSound) << check.problem;
    } else {
      EXPECT_EQ(check.verdict, FileVerdict::kWrong);
      EXPECT_NE(check.problem.find(c.problem), std::string::npos) << check.problem;
    }
  }
}

TEST(FileCheck, APartialFileIsJudgedAsSoonAsItHoldsItsHeader) {
  const std::string good = SealedFile(SampleMessage(), std::string(500, 'b'));
  const size_t headerLength = DecodeFileHeader(good).length;
  // Any prefix holding the header is sound; a longer file than the header gives is not.
  EXPECT_EQ(CheckFileStart(good.substr(0, headerLength), headerLength).verdict,
            FileVerdict::kSound);
  EXPECT_EQ(CheckFileStart(good.substr(0, headerLength + 100), 400).verdict, FileVerdict::kSound);
  const FileCheck tooLong = CheckFileStart(good, good.size() + 1);
  EXPECT_EQ(tooLong.verdict, FileVerdict::kWrong);
  EXPECT_NE(tooLong.problem.find("more than the"), std::string::npos);

  // A byte added or lost after the body offset item shifts the rest of the header: wrong as
  // soon as the body offset's worth of bytes is here, however little of the body.
  const size_t titleAt = good.find("Hello from");
  for (const std::string& shifted : {good.substr(0, titleAt) + "\x07" + good.substr(titleAt),
                                     good.substr(0, titleAt) + good.substr(titleAt + 1)}) {
    const FileCheck check = CheckFileStart(shifted.substr(0, headerLength), headerLength);
    EXPECT_EQ(check.verdict, FileVerdict::kWrong);
    EXPECT_NE(check.problem.find("header"), std::string::npos) << check.problem;
  }

  // A file size smaller than the header itself.
  FileHeader small = SampleMessage();
  SealFileHeader(small, "");
  small.fileSize = 10;
  small.headerChecksum = 0;
  const std::string smallBytes = EncodeFileHeader(small);
  const FileCheck tiny = CheckFileStart(smallBytes, smallBytes.size());
  EXPECT_EQ(tiny.verdict, FileVerdict::kWrong);
  EXPECT_NE(tiny.problem.find("the header's file size, 10 bytes, is less than its own"),
            std::string::npos)
      << tiny.problem;
}

}  // namespace

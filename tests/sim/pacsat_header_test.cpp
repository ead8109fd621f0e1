// The server's header encoder against real headers captured from a satellite, and the
// uploaded-header handling.
#include "sim/pacsat_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sim_harness.h"

namespace {

const std::string kFixtures = std::string(ORBLINK_SHARED_DIR) + "/fixtures/";

// False when the file can't be opened or its bytes don't divide into headers. The callers then
// skip their test, so the suite also runs where the captures are not installed.
bool ReadFixtureHeaders(std::vector<std::string>& headers) {
  std::ifstream in(kFixtures + "pacsat-headers-falconsat3.bin", std::ios::binary);
  if (!in) return false;
  // The extra parentheses around the first iterator are needed; without them the line would
  // declare a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SplitHeaders(bytes, headers);
}

// The id and length of an item without its value. Comparing lists of these checks the order and
// size of all items, even the few whose values can't match the capture.
struct ItemHead {
  uint16_t id;
  size_t length;
  bool operator==(const ItemHead&) const = default;
};

std::vector<ItemHead> Heads(const std::string& header) {
  std::vector<PacsatItem> items;
  size_t length = 0;
  EXPECT_TRUE(ParsePacsatHeader(header, items, length));
  std::vector<ItemHead> heads;
  for (const PacsatItem& item : items) heads.push_back({item.id, item.data.size()});
  return heads;
}

TEST(PacsatHeader, EncodedLikeTheSatellitesHeaders) {
  std::vector<std::string> fixture;
  if (!ReadFixtureHeaders(fixture)) GTEST_SKIP() << "no fixtures at " << kFixtures;
  ASSERT_EQ(fixture.size(), 410u);
  // Extended with keywords, extended with keywords and a long title, without keywords,
  // without title, and a short log header.
  for (size_t index : {0u, 4u, 7u, 391u, 1u}) {
    const std::string& real = fixture[index];
    std::vector<PacsatItem> items;
    size_t length = 0;
    ASSERT_TRUE(ParsePacsatHeader(real, items, length)) << index;
    ASSERT_EQ(length, real.size());
    SimFile file;
    FileFromHeaderItems(items, file);
    const uint32_t realSize = ItemNumber(real, kItemFileSize);
    ASSERT_GE(realSize, real.size());
    // The encoder works out the file size from header and body, so the body is filled up to the
    // size the captured header states: a 200-byte header of a 1000-byte file gets 800 filler
    // bytes. The check above keeps this unsigned subtraction from wrapping.
    file.body.assign(realSize - real.size(), 'x');

    const std::string encoded = EncodePacsatHeader(file);
    EXPECT_EQ(static_cast<uint8_t>(encoded[0]), 0xAA) << index;
    EXPECT_EQ(static_cast<uint8_t>(encoded[1]), 0x55) << index;
    EXPECT_EQ(encoded.substr(encoded.size() - 3), std::string(3, '\0')) << index;
    EXPECT_EQ(encoded.size(), real.size()) << index;
    EXPECT_EQ(Heads(encoded), Heads(real)) << index;
    // Every item the fields carry comes out as the satellite wrote it; the check values and
    // the downloader item depend on what the capture does not hold.
    for (const PacsatItem& item : items) {
      if (item.id == kItemBodyChecksum || item.id == kItemHeaderChecksum ||
          item.id == kItemDownloader) {
        continue;
      }
      EXPECT_EQ(ItemData(encoded, item.id), item.data) << index << " item " << item.id;
    }
    // The captured value can't be used here, since the filler body changes the body check value
    // and with it the header's. The encoder's own header must at least agree with the rule that
    // the next test proves on the captures.
    EXPECT_EQ(ItemNumber(encoded, kItemHeaderChecksum), HeaderChecksum(encoded)) << index;
  }
}

TEST(PacsatHeader, CheckValueRuleHoldsForEveryCapturedHeader) {
  std::vector<std::string> fixture;
  if (!ReadFixtureHeaders(fixture)) GTEST_SKIP() << "no fixtures at " << kFixtures;
  for (size_t i = 0; i < fixture.size(); ++i) {
    EXPECT_EQ(HeaderChecksum(fixture[i]), ItemNumber(fixture[i], kItemHeaderChecksum)) << i;
  }
}

TEST(PacsatHeader, SizeAndBodyOffsetFollowTheBody) {
  SimFile file;
  file.number = 0x2C1;
  file.name = "MSG";
  file.source = "N0CALL";
  file.destination = "ALL";
  file.title = "A title";
  file.body = std::string(300, 'b');
  const std::string header = EncodePacsatHeader(file);
  EXPECT_EQ(ItemNumber(header, kItemBodyOffset), header.size());
  EXPECT_EQ(ItemNumber(header, kItemFileSize), header.size() + 300);
  // The file name item has a fixed width of 8, so three letters are followed by five spaces.
  EXPECT_EQ(ItemData(header, kItemFileName), "MSG     ");
  EXPECT_EQ(ItemData(header, kItemUploader), "N0CALL");
  EXPECT_EQ(ItemData(header, kItemKeywords), "");  // left out when empty
  EXPECT_EQ(FileContents(file), header + file.body);
}

TEST(PacsatHeader, UploadedHeaderKeepsItsItemsAndGetsTheServersNumbers) {
  SimFile sent;
  // A station doesn't know the number or the upload time yet, so its header carries zeros for
  // both.
  sent.number = 0;
  sent.uploadTime = 0;
  sent.source = "N0CALL";
  sent.destination = "W1AW";
  sent.title = "Hello";
  sent.body = "body";
  std::string upload = EncodePacsatHeader(sent) + sent.body;

  SimFile stored;
  std::vector<PacsatItem> items;
  size_t length = 0;
  ASSERT_TRUE(ParsePacsatHeader(upload, items, length));
  FileFromHeaderItems(items, stored);
  stored.uploadedHeader = upload.substr(0, length);
  stored.body = upload.substr(length);
  // The server's number and time are set after the items have been read, so that the zeros in the
  // upload don't replace them.
  stored.number = 0x3A7;
  stored.uploadTime = 700000000;
  const std::string header = FileHeaderBytes(stored);
  // The server's values take the place of the zeros without moving any byte, so the length stays;
  // the header check value covers the changed bytes and has to be worked out again.
  EXPECT_EQ(header.size(), length);
  EXPECT_EQ(ItemNumber(header, kItemFileNumber), 0x3A7u);
  EXPECT_EQ(ItemNumber(header, kItemUploadTime), 700000000u);
  EXPECT_EQ(ItemData(header, kItemDestination), "W1AW");
  EXPECT_EQ(ItemNumber(header, kItemHeaderChecksum), HeaderChecksum(header));
}

}  // namespace

// The server's check of a finished upload, and the items it sets in a header it takes.
#include "sim/upload_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "sim/pacsat_header.h"
#include "sim_harness.h"
#include "support/upload_file.h"

namespace {

// The sentence is 30 characters and CR LF makes it 32 bytes, so a position of -3 counted from the
// end of the good file lands on the full stop.
const std::string kBody = "Hello from the ground station.\r\n";

// The good upload file with its items changed by `change`, then the file size, the body offset
// and the header check value made right again for the new shape (so that only the change is
// wrong).
std::string Reshaped(const std::function<void(std::vector<PacsatItem>&)>& change) {
  const std::string good = UploadFile(kBody);
  std::vector<PacsatItem> items;
  size_t length = 0;
  // The change works on parsed items, not raw bytes, so removing or resizing one leaves the items
  // around it well formed.
  EXPECT_TRUE(ParsePacsatHeader(good, items, length));
  change(items);
  // Serialized after the change because the file size and body offset set next both come from the
  // new header's length.
  std::string header = SerializePacsatItems(items);
  (void)SetHeaderItem(header, kItemFileSize,
                      LittleEndianBytes(static_cast<uint32_t>(header.size() + kBody.size()), 4));
  (void)SetHeaderItem(header, kItemBodyOffset,
                      LittleEndianBytes(static_cast<uint32_t>(header.size()), 2));
  // Comes last because the size and offset just written are header bytes too; a value computed
  // before them would make cases fail on the header check instead of on their own fault.
  SetHeaderChecksum(header);
  return header + kBody;
}

void Remove(std::vector<PacsatItem>& items, uint16_t id) {
  // Drops each item with this id, not just the first; an id that is absent leaves the list as it
  // was.
  std::erase_if(items, [id](const PacsatItem& item) { return item.id == id; });
}

// The good file with one byte changed at `at` (counted from the end when negative).
std::string ByteChanged(long at) {
  std::string file = UploadFile(kBody);
  // With a 200-byte file, -3 gives position 197 and 3 gives position 3. The position must fall
  // inside the file.
  const size_t position = at < 0 ? file.size() - static_cast<size_t>(-at) : static_cast<size_t>(at);
  // Flipping one bit guarantees a different byte whatever was there, and the file keeps its
  // length, so only a check value can notice.
  file[position] = static_cast<char>(file[position] ^ 0x20);
  return file;
}

size_t HeaderLength(const std::string& file) {
  std::vector<PacsatItem> items;
  size_t length = 0;
  // A failed parse is recorded but does not stop the test, so the length is meaningful only for a
  // file with a good header.
  EXPECT_TRUE(ParsePacsatHeader(file, items, length));
  return length;
}

TEST(UploadCheck, RefusesWhatARealServerRefuses) {
  const std::string good = UploadFile(kBody);
  const size_t headerLength = HeaderLength(good);
  const struct {
    const char* name;
    std::string file;
    // The code the check must answer with; 0 means the file is taken.
    uint8_t code;
  } cases[] = {
      {"a good file", good, 0},
      {"an empty file", "", kErNoPfh},
      {"plain text", "Hello from the ground station.\r\n", kErNoPfh},
      {"the mark alone", "\xAA\x55", kErBadHeader},
      {"half the mark", "\xAA", kErNoPfh},
      {"a header that never ends", good.substr(0, headerLength - 3), kErBadHeader},
      {"an item that runs past the file", good.substr(0, 12), kErBadHeader},
      {"no body check value", Reshaped([](auto& items) { Remove(items, kItemBodyChecksum); }),
       kErMandatoryFieldMissing},
      {"no file number", Reshaped([](auto& items) { Remove(items, kItemFileNumber); }),
       kErMandatoryFieldMissing},
      {"no header check value", Reshaped([](auto& items) { Remove(items, kItemHeaderChecksum); }),
       kErMandatoryFieldMissing},
      {"a message without its destination",
       Reshaped([](auto& items) { Remove(items, kItemDestination); }), kErMandatoryFieldMissing},
      {"no extended items at all", Reshaped([](auto& items) {
         // Removes the whole range 0x10 to 0x18. A header without any of these is taken, whereas
         // the case before it, which lacks only the destination, is refused.
         std::erase_if(items, [](const PacsatItem& i) { return i.id >= 0x10 && i.id <= 0x18; });
       }),
       0},
      {"a file number of two bytes", Reshaped([](auto& items) { items[0].data.resize(2); }),
       kErBadHeader},
      {"a header byte changed", ByteChanged(static_cast<long>(headerLength) - 10), kErHeaderCheck},
      {"a body byte changed", ByteChanged(-3), kErBodyCheck},
      {"a byte more than the size says", good + "x", kErBadHeader},
      {"the body offset wrong",
       [&] {
         // Works on a copy, so the good file stays intact for the other cases.
         std::string file = good;
         EXPECT_TRUE(SetHeaderItem(file, kItemBodyOffset,
                                   LittleEndianBytes(static_cast<uint32_t>(headerLength - 1), 2)));
         // Makes the header check value right again, so the refusal can come only from the offset,
         // which is one byte short of the real header length.
         SetHeaderChecksum(file);
         return file;
       }(),
       kErBadHeader},
  };
  for (const auto& c : cases) {
    // A failing case is reported under its name and the loop goes on to the rest.
    EXPECT_EQ(CheckUploadedFile(c.file), c.code) << c.name;
  }
}

TEST(UploadCheck, ServerItemsAreSetInPlaceAndTheCheckValueFollows) {
  const std::string sent = UploadFile(kBody);
  const std::string header = sent.substr(0, HeaderLength(sent));
  const std::string filled = WithServerItems(header, {0x2C1, 1796083300, "g0abc-7"});
  // The header must keep its length, or the body offset and file size it carries would no longer
  // be true. The test stops here if it does not.
  ASSERT_EQ(filled.size(), header.size());
  EXPECT_EQ(ItemNumber(filled, kItemFileNumber), 0x2C1u);
  // The file name is the number as eight upper-case hex digits, padded with zeros.
  EXPECT_EQ(ItemData(filled, kItemFileName), "000002C1");
  EXPECT_EQ(ItemNumber(filled, kItemUploadTime), 1796083300u);
  // The "-7" is dropped from the call sign and the rest padded with a space to six characters.
  EXPECT_EQ(ItemData(filled, kItemUploader), "g0abc ");
  EXPECT_EQ(ItemNumber(filled, kItemHeaderChecksum), HeaderChecksum(filled));
  // Everything else stays as the station sent it, and the file still passes the check.
  for (uint16_t id : {kItemFileSize, kItemBodyChecksum, kItemBodyOffset, kItemSource,
                      kItemDestination, kItemTitle, kItemCreateTime}) {
    EXPECT_EQ(ItemData(filled, id), ItemData(header, id)) << id;
  }
  EXPECT_EQ(CheckUploadedFile(filled + kBody), 0);
}

}  // namespace

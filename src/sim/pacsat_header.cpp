/*
 * Turns a SimFile into header bytes and back. A file without an uploaded header gets its items
 * from its fields, then the bytes, and the check value last; an uploaded header is patched in
 * place on a copy. ParsePacsatHeader underlies the patching and the check value, which both read
 * the bytes afresh instead of keeping a parsed form. Any change to a header must come before
 * SetHeaderChecksum, because the sum covers the other items' bytes.
 */
#include "sim/pacsat_header.h"

#include <bit>
#include <type_traits>

namespace {

std::string Padded(const std::string& text, size_t width) {
  std::string result = text.substr(0, width);
  result.resize(width, ' ');
  return result;
}

// Low byte first whatever the host's byte order, as the shifts work on the value and not on
// memory: 1.0 has the bits 0x3FF0000000000000 and gives six zero bytes, then F0 3F.
std::string DoubleBytes(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

// Bytes past the eighth are ignored. Missing ones count as zero, and since the sign and exponent
// are in the last two bytes, short data reads as a value next to zero.
double DoubleFromBytes(const std::string& data) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 8 && i < data.size(); ++i) {
    // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set all the higher bits.
    bits |= static_cast<uint64_t>(static_cast<uint8_t>(data[i])) << (8 * i);
  }
  return std::bit_cast<double>(bits);
}

void Add(std::vector<PacsatItem>& items, uint16_t id, std::string data) {
  // The length field of an item is one byte, so longer text is cut here; otherwise the length
  // written would not match the data and a reader would lose its place.
  if (data.size() > 255) data.resize(255);
  items.push_back({id, std::move(data)});
}

// The items of a header made from the fields, in the order real satellites send them. Size,
// check values and body offset are filled in once the length is known.
std::vector<PacsatItem> ItemsOf(const SimFile& f) {
  std::vector<PacsatItem> items;
  Add(items, kItemFileNumber, LittleEndianBytes(f.number, 4));
  Add(items, kItemFileName, Padded(f.name, 8));
  Add(items, kItemFileExtension, Padded(f.extension, 3));
  // The zeros already have their final width, so filling in the real value later does not change
  // the header's length.
  Add(items, kItemFileSize, LittleEndianBytes(0, 4));
  Add(items, kItemCreateTime, LittleEndianBytes(f.createTime, 4));
  Add(items, kItemModifyTime, LittleEndianBytes(f.modifyTime, 4));
  // The short header has its upload time here, between ids 0x06 and 0x07; the extended one has it
  // further down in id order.
  if (f.shortHeader) Add(items, kItemUploadTime, LittleEndianBytes(f.uploadTime, 4));
  Add(items, kItemSeuFlag, LittleEndianBytes(f.seuFlag, 1));
  Add(items, kItemFileType, LittleEndianBytes(f.fileType, 1));
  Add(items, kItemBodyChecksum, LittleEndianBytes(BodyChecksum(f.body), 2));
  Add(items, kItemHeaderChecksum, LittleEndianBytes(0, 2));
  Add(items, kItemBodyOffset, LittleEndianBytes(0, 2));
  if (f.shortHeader) return items;
  Add(items, kItemSource, f.source);
  // The uploader is the source cut or padded to six characters, while the source item itself keeps
  // its own length.
  Add(items, kItemUploader, Padded(f.source, 6));
  Add(items, kItemUploadTime, LittleEndianBytes(f.uploadTime, 4));
  Add(items, kItemDownloadCount, LittleEndianBytes(f.downloadCount, 1));
  Add(items, kItemDestination, f.destination);
  Add(items, kItemDownloader, std::string(6, '\0'));
  Add(items, kItemDownloadTime, LittleEndianBytes(f.downloadTime, 4));
  Add(items, kItemExpireTime, LittleEndianBytes(f.expireTime, 4));
  Add(items, kItemPriority, LittleEndianBytes(f.priority, 1));
  Add(items, kItemCompression, LittleEndianBytes(f.compression, 1));
  // Title and keywords are left out when empty. The two texts after them are written even then, as
  // items of length zero, which are not taken for the end item because their ids are not zero.
  if (!f.title.empty()) Add(items, kItemTitle, f.title);
  if (!f.keywords.empty()) Add(items, kItemKeywords, f.keywords);
  Add(items, kItemUserFileName, f.userFileName);
  Add(items, kItemClientVersion, f.clientVersion);
  Add(items, kItemLatitude, DoubleBytes(f.latitude));
  Add(items, kItemLongitude, DoubleBytes(f.longitude));
  return items;
}


// Where each item's data starts in a serialized header, by index.
std::vector<size_t> DataOffsets(const std::vector<PacsatItem>& items) {
  std::vector<size_t> offsets;
  // Starts after the two bytes of the mark; each item has three bytes before its data. With a
  // first item of four bytes the offsets are 5 and 12.
  size_t p = 2;
  for (const PacsatItem& item : items) {
    offsets.push_back(p + 3);
    p += 3 + item.data.size();
  }
  return offsets;
}

}  // namespace

// Each item's data must be at most 255 bytes, as only the low byte of its size is written. An item
// with id 0 and no data would be read back as the end of the header.
std::string SerializePacsatItems(const std::vector<PacsatItem>& items) {
  std::string bytes = "\xAA\x55";
  for (const PacsatItem& item : items) {
    bytes += static_cast<char>(item.id & 0xFF);
    bytes += static_cast<char>(item.id >> 8);
    bytes += static_cast<char>(item.data.size());
    bytes += item.data;
  }
  bytes.append(3, '\0');
  return bytes;
}

uint32_t LittleEndianValue(const std::string& data) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
  }
  return value;
}

// `count` must not exceed 4, since a shift by 32 bits is undefined. Higher bytes that do not fit
// are dropped: 0x1234 with a count of 1 gives 34.
std::string LittleEndianBytes(uint32_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string EncodePacsatHeader(const SimFile& file) {
  std::vector<PacsatItem> items = ItemsOf(file);
  // Counts the mark and the end item, then three bytes and the data for each item. A short header
  // comes to 80 bytes, so its body offset is 80, and with a body of 100 bytes the file size is
  // 180.
  size_t length = 2 + 3;
  for (const PacsatItem& item : items) length += 3 + item.data.size();
  for (PacsatItem& item : items) {
    if (item.id == kItemFileSize) {
      item.data = LittleEndianBytes(static_cast<uint32_t>(length + file.body.size()), 4);
    }
    if (item.id == kItemBodyOffset) item.data = LittleEndianBytes(static_cast<uint32_t>(length), 2);
  }
  std::string header = SerializePacsatItems(items);
  // Must come after size and offset are in place, since their bytes are part of the sum.
  SetHeaderChecksum(header);
  return header;
}

// On failure `items` may hold those read so far and `length` is left untouched, which
// HeaderChecksum relies on.
bool ParsePacsatHeader(const std::string& bytes, std::vector<PacsatItem>& items, size_t& length) {
  items.clear();
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xAA ||
      static_cast<uint8_t>(bytes[1]) != 0x55) {
    return false;
  }
  size_t p = 2;
  while (p + 3 <= bytes.size()) {
    const uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(bytes[p]) |
                                              static_cast<uint8_t>(bytes[p + 1]) << 8);
    const size_t itemLength = static_cast<uint8_t>(bytes[p + 2]);
    // Both must be zero to end the header: an id of 0 with data, or another id without data, is an
    // ordinary item.
    if (id == 0 && itemLength == 0) {
      length = p + 3;
      return true;
    }
    // Without this test substr would quietly return less data than the item claims.
    if (p + 3 + itemLength > bytes.size()) return false;
    items.push_back({id, bytes.substr(p + 3, itemLength)});
    p += 3 + itemLength;
  }
  return false;
}

// The first of several items with the same id wins. The pointer refers into `items` and is invalid
// once the vector changes or goes away.
const PacsatItem* FindItem(const std::vector<PacsatItem>& items, uint16_t id) {
  for (const PacsatItem& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

// The 32-bit sum may wrap for a huge body without harm, because the low 16 bits stay right.
uint16_t BodyChecksum(const std::string& body) {
  uint32_t sum = 0;
  for (char c : body) sum += static_cast<uint8_t>(c);
  return static_cast<uint16_t>(sum);
}

bool SetHeaderItem(std::string& header, uint16_t id, const std::string& data) {
  std::vector<PacsatItem> items;
  size_t length = 0;
  if (!ParsePacsatHeader(header, items, length)) return false;
  const std::vector<size_t> offsets = DataOffsets(items);
  for (size_t i = 0; i < items.size(); ++i) {
    // An item with the right id but another length is passed over and the search goes on. Equal
    // lengths mean that nothing after the data moves, so the offsets and a following body stay as
    // they are.
    if (items[i].id != id || items[i].data.size() != data.size()) continue;
    header.replace(offsets[i], data.size(), data);
    return true;
  }
  return false;
}

void SetHeaderChecksum(std::string& header) {
  (void)SetHeaderItem(header, kItemHeaderChecksum, LittleEndianBytes(HeaderChecksum(header), 2));
}

uint16_t HeaderChecksum(const std::string& header) {
  std::vector<PacsatItem> items;
  // Stays at the full size when parsing fails, so the sum then covers all the bytes.
  size_t length = header.size();
  const bool parsed = ParsePacsatHeader(header, items, length);
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += static_cast<uint8_t>(header[i]);
  if (!parsed) return static_cast<uint16_t>(sum);
  for (const PacsatItem& item : items) {
    if (item.id != kItemHeaderChecksum) continue;
    // Taking the old check bytes out again makes the result independent of them, so
    // SetHeaderChecksum need not clear the item first.
    for (char c : item.data) sum -= static_cast<uint8_t>(c);
  }
  return static_cast<uint16_t>(sum);
}

// A field whose item is absent keeps the value it had in `f`. File size, body offset, both check
// values, uploader and downloader are not read. Names keep their padding spaces.
void FileFromHeaderItems(const std::vector<PacsatItem>& items, SimFile& f) {
  auto text = [&](uint16_t id, std::string& field) {
    if (const PacsatItem* item = FindItem(items, id)) field = item->data;
  };
  auto number = [&](uint16_t id, auto& field) {
    if (const PacsatItem* item = FindItem(items, id)) {
      // Cast to the field's own type, so a number too large for a narrow field loses its high
      // bytes.
      field = static_cast<std::remove_reference_t<decltype(field)>>(LittleEndianValue(item->data));
    }
  };
  number(kItemFileNumber, f.number);
  text(kItemFileName, f.name);
  text(kItemFileExtension, f.extension);
  number(kItemCreateTime, f.createTime);
  number(kItemModifyTime, f.modifyTime);
  number(kItemSeuFlag, f.seuFlag);
  number(kItemFileType, f.fileType);
  text(kItemSource, f.source);
  number(kItemUploadTime, f.uploadTime);
  number(kItemDownloadCount, f.downloadCount);
  text(kItemDestination, f.destination);
  number(kItemDownloadTime, f.downloadTime);
  number(kItemExpireTime, f.expireTime);
  number(kItemPriority, f.priority);
  number(kItemCompression, f.compression);
  text(kItemTitle, f.title);
  text(kItemKeywords, f.keywords);
  text(kItemUserFileName, f.userFileName);
  text(kItemClientVersion, f.clientVersion);
  if (const PacsatItem* item = FindItem(items, kItemLatitude))
    f.latitude = DoubleFromBytes(item->data);
  if (const PacsatItem* item = FindItem(items, kItemLongitude)) {
    f.longitude = DoubleFromBytes(item->data);
  }
  // There is no flag for the shape in the bytes; a header with none of source, destination and
  // title counts as short.
  f.shortHeader = FindItem(items, kItemSource) == nullptr &&
                  FindItem(items, kItemDestination) == nullptr &&
                  FindItem(items, kItemTitle) == nullptr;
}

std::string FileHeaderBytes(const SimFile& file) {
  if (file.uploadedHeader.empty()) return EncodePacsatHeader(file);
  // Works on a copy, so the stored upload is unchanged. An item that is absent or has another
  // width is left as it is, and the result is ignored on purpose.
  std::string header = file.uploadedHeader;
  (void)SetHeaderItem(header, kItemFileNumber, LittleEndianBytes(file.number, 4));
  (void)SetHeaderItem(header, kItemUploadTime, LittleEndianBytes(file.uploadTime, 4));
  SetHeaderChecksum(header);
  return header;
}

std::string FileContents(const SimFile& file) {
  return FileHeaderBytes(file) + file.body;
}

// The PACSAT file header codec. The decoder walks the items with a cursor that never passes
// the end of the buffer: each item head and each item's data is checked against what remains
// before it is read.
#include "store/file_header.h"

#include <bitset>

namespace {

using namespace header_item;

// Width 0 marks an item of free length and turns off the width check in HeaderBuilder::Take. An id
// added here also needs a case in Store, or its data ends up in otherItems.
constexpr ItemDefinition kItemDefinitions[] = {
    {kFileNumber, "file number", ItemKind::kNumber, 4},
    {kFileName, "file name", ItemKind::kFixedText, 8},
    {kExtension, "extension", ItemKind::kFixedText, 3},
    {kFileSize, "file size", ItemKind::kNumber, 4},
    {kCreateTime, "create time", ItemKind::kTime, 4},
    {kModifyTime, "last modified time", ItemKind::kTime, 4},
    {kSeuFlag, "SEU flag", ItemKind::kNumber, 1},
    {kFileType, "file type", ItemKind::kFileType, 1},
    {kBodyChecksum, "body checksum", ItemKind::kChecksum, 2},
    {kHeaderChecksum, "header checksum", ItemKind::kChecksum, 2},
    {kBodyOffset, "body offset", ItemKind::kNumber, 2},
    {kSource, "source", ItemKind::kText, 0},
    {kUploader, "AX.25 uploader", ItemKind::kAx25Address, kAx25AddressLength},
    {kUploadTime, "upload time", ItemKind::kTime, 4},
    {kDownloadCount, "download count", ItemKind::kNumber, 1},
    {kDestination, "destination", ItemKind::kText, 0},
    {kDownloader, "AX.25 downloader", ItemKind::kAx25Address, kAx25AddressLength},
    {kDownloadTime, "download time", ItemKind::kTime, 4},
    {kExpireTime, "expire time", ItemKind::kTime, 4},
    {kPriority, "priority", ItemKind::kNumber, 1},
    {kCompression, "compression type", ItemKind::kCompression, 1},
    {kBbsMessageType, "BBS message type", ItemKind::kText, 0},
    {kBulletinId, "bulletin id", ItemKind::kText, 0},
    {kTitle, "title", ItemKind::kText, 0},
    {kKeywords, "keywords", ItemKind::kText, 0},
    {kFileDescription, "file description", ItemKind::kText, 0},
    {kCompressionDescription, "compression description", ItemKind::kText, 0},
    {kUserFileName, "user file name", ItemKind::kText, 0},
};

// A missing one only adds a note in Finish; the header still decodes as complete.
constexpr uint16_t kMandatoryItems[] = {kFileNumber,   kFileName,       kExtension, kFileSize,
                                        kCreateTime,   kModifyTime,     kSeuFlag,   kFileType,
                                        kBodyChecksum, kHeaderChecksum, kBodyOffset};

struct NamedType {
  uint8_t type;
  const char* name;
};

constexpr NamedType kFileTypes[] = {
    {0x00, "ASCII text"},       {0x02, "RLI/MBL import"},         {0x03, "whole orbit data"},
    {0x04, "whole orbit data"}, {0x08, "Keplerian elements"},     {0x09, "Keplerian elements"},
    {0x0A, "compressed ASCII"}, {0xFF, "described by item 0x24"},
};

constexpr NamedType kCompressions[] = {
    {compression::kNone, "none"},
    {compression::kPkarc, "PKARC"},
    {compression::kPkzip, "PKZIP"},
    {compression::kGzip, "gzip"},
};

// An empty string means that the table has no name for the type.
std::string NameOf(const NamedType* table, size_t count, uint8_t type) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].type == type) return table[i].name;
  }
  return "";
}

std::string Hex(uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Starts at the highest digit asked for: with two digits the shifts are 4 and 0, so 0x24 gives
  // "0x24". Digits above the requested count are dropped.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 0xF];
  return text;
}

std::string ItemLabel(uint16_t id) {
  const ItemDefinition* definition = FindItemDefinition(id);
  std::string label = "item " + Hex(id, id > 0xFF ? 4 : 2);
  if (definition != nullptr) label += std::string(" (") + definition->name + ")";
  return label;
}

// Puts the items of a header into the fields of a FileHeader as they are met.
class HeaderBuilder {
 public:
  explicit HeaderBuilder(DecodedHeader& result) : result_(result) {}

  // Takes one item whose data begins at offset `dataAt` of the whole header. Oddities become notes
  // and never stop the decoding.
  void Take(uint16_t id, std::string_view data, size_t dataAt) {
    // Recorded before any sorting out, so repeated and unknown items are in the list too;
    // DecodedHeader::Has searches this list.
    result_.items.push_back({id, std::string(data)});
    const ItemDefinition* definition = FindItemDefinition(id);
    // An item of the wrong width is noted but still used, with whatever bytes it has.
    if (definition != nullptr && definition->width != 0 && data.size() != definition->width) {
      Note(ItemLabel(id) + " has " + std::to_string(data.size()) + " data bytes instead of " +
           std::to_string(definition->width));
    }
    // previous_ is updated ahead of the early returns so that it is right for the next item; the
    // old value goes on to TakeDestinationItem.
    const uint16_t previous = previous_;
    previous_ = id;
    // A header may have several destinations, so they bypass the seen_ check that would treat the
    // second one as a repeat.
    if (id == kDestination) {
      header().destinations.push_back({std::string(data), std::nullopt, std::nullopt});
      return;
    }
    if (id == kDownloader || id == kDownloadTime) {
      TakeDestinationItem(id, data, previous);
      return;
    }
    // The null test must come first: it keeps unknown ids, which may lie beyond the bitset, from
    // indexing seen_. Unknown items are kept without a note.
    if (definition == nullptr || seen_[id]) {
      if (definition != nullptr) Note(ItemLabel(id) + " is repeated; the first one counts");
      header().otherItems.push_back({id, std::string(data)});
      return;
    }
    seen_[id] = true;
    // The position lets HeaderChecksumOf leave the checksum's own two bytes out of the sum.
    if (id == kHeaderChecksum) result_.headerChecksumAt = dataAt;
    Store(id, data);
  }

  // Called only once the end item is found, since until then an absent item may still be on its
  // way.
  void Finish() {
    for (uint16_t id : kMandatoryItems) {
      if (!seen_[id]) Note("mandatory " + ItemLabel(id) + " is missing");
    }
  }

 private:
  FileHeader& header() { return result_.header; }
  void Note(std::string note) { result_.notes.push_back(std::move(note)); }

  // 0x15 and 0x16 belong to the destination right before them.
  void TakeDestinationItem(uint16_t id, std::string_view data, uint16_t previous) {
    // Either order of the two items works: after a destination, a download time and then a
    // downloader both go to it. A title in between breaks the chain.
    const bool follows =
        previous == kDestination || previous == kDownloader || previous == kDownloadTime;
    // The empty test matters when these items come before the first destination, where back()
    // would have nothing to refer to.
    HeaderDestination* destination =
        follows && !header().destinations.empty() ? &header().destinations.back() : nullptr;
    // Each destination holds one downloader and one time; a second of either falls through to the
    // note and to otherItems.
    if (destination != nullptr && id == kDownloader && !destination->downloader) {
      destination->downloader = std::string(data);
      return;
    }
    if (destination != nullptr && id == kDownloadTime && !destination->downloadTime) {
      destination->downloadTime = static_cast<int32_t>(ItemNumber(data));
      return;
    }
    Note(ItemLabel(id) + " does not follow a destination of its own");
    header().otherItems.push_back({id, std::string(data)});
  }

  void Store(uint16_t id, std::string_view data) {
    FileHeader& h = header();
    // Computed for every item, though text items ignore it. Narrow fields keep the low bytes: a
    // priority item with data 05 01 reads as 0x0105 and is stored as 5.
    const uint32_t number = ItemNumber(data);
    const auto byte = static_cast<uint8_t>(number);
    const auto time = static_cast<int32_t>(number);
    const std::string text(data);
    switch (id) {
      case kFileNumber:
        h.fileNumber = number;
        break;
      case kFileName:
        h.fileName = text;
        break;
      case kExtension:
        h.extension = text;
        break;
      case kFileSize:
        h.fileSize = number;
        break;
      case kCreateTime:
        h.createTime = time;
        break;
      case kModifyTime:
        h.modifyTime = time;
        break;
      case kSeuFlag:
        h.seuFlag = byte;
        break;
      case kFileType:
        h.fileType = byte;
        break;
      case kBodyChecksum:
        h.bodyChecksum = static_cast<uint16_t>(number);
        break;
      case kHeaderChecksum:
        h.headerChecksum = static_cast<uint16_t>(number);
        break;
      case kBodyOffset:
        h.bodyOffset = static_cast<uint16_t>(number);
        break;
      case kSource:
        h.source = text;
        break;
      case kUploader:
        h.uploader = text;
        break;
      case kUploadTime:
        h.uploadTime = time;
        break;
      case kDownloadCount:
        h.downloadCount = byte;
        break;
      case kExpireTime:
        h.expireTime = time;
        break;
      case kPriority:
        h.priority = byte;
        break;
      case kCompression:
        h.compression = byte;
        break;
      case kBbsMessageType:
        h.bbsMessageType = text;
        break;
      case kBulletinId:
        h.bulletinId = text;
        break;
      case kTitle:
        h.title = text;
        break;
      case kKeywords:
        h.keywords = text;
        break;
      case kFileDescription:
        h.fileDescription = text;
        break;
      case kCompressionDescription:
        h.compressionDescription = text;
        break;
      case kUserFileName:
        h.userFileName = text;
        break;
      // Reached only by an id that has a definition but no field of its own, as Take has already
      // dealt with unknown ids.
      default:
        h.otherItems.push_back({id, text});
        break;
    }
  }

  DecodedHeader& result_;
  // Indexed by item id, so kUserFileName has to stay the highest id in kItemDefinitions.
  std::bitset<kUserFileName + 1> seen_;
  uint16_t previous_ = kEnd;
};

// Builds the bytes of a header: the mark from the initializer, then items in the order of the
// calls, then the end item from Finish, which moves the buffer out and so comes last.
class HeaderWriter {
 public:
  void Raw(uint16_t id, std::string_view data) {
    // The length is stored in one byte, so 300 bytes of data are cut to their first 255.
    if (data.size() > 0xFF) data = data.substr(0, 0xFF);
    bytes_ += static_cast<char>(id & 0xFF);
    bytes_ += static_cast<char>(id >> 8);
    bytes_ += static_cast<char>(data.size());
    bytes_ += data;
  }
  void Number(uint16_t id, uint32_t value, size_t width) { Raw(id, ItemBytes(value, width)); }
  // Cuts or pads with spaces to exactly `width` bytes: "ABC" in a width of 8 gets five spaces.
  void Fixed(uint16_t id, const std::string& text, size_t width) {
    std::string data = text.substr(0, width);
    data.resize(width, ' ');
    Raw(id, data);
  }
  // An absent text writes no item, while a present but empty one writes an item with length 0.
  void Text(uint16_t id, const std::optional<std::string>& text) {
    if (text) Raw(id, *text);
  }
  void Byte(uint16_t id, const std::optional<uint8_t>& value) {
    if (value) Number(id, *value, 1);
  }
  void Time(uint16_t id, const std::optional<int32_t>& value) {
    if (value) Number(id, static_cast<uint32_t>(*value), 4);
  }
  std::string Finish() {
    // An item head of all zero bytes is the end item, where DecodeFileHeader stops.
    bytes_.append(kItemHeadLength, '\0');
    return std::move(bytes_);
  }

 private:
  std::string bytes_{static_cast<char>(kHeaderMark1), static_cast<char>(kHeaderMark2)};
};

}  // namespace

// The result points into the static table and is null for an unknown id.
const ItemDefinition* FindItemDefinition(uint16_t id) {
  for (const ItemDefinition& definition : kItemDefinitions) {
    if (definition.id == id) return &definition;
  }
  return nullptr;
}

std::string FileTypeName(uint8_t type) {
  return NameOf(kFileTypes, std::size(kFileTypes), type);
}

std::string CompressionName(uint8_t type) {
  return NameOf(kCompressions, std::size(kCompressions), type);
}

// Tells an item that is absent from one whose value is 0, which the fields of FileHeader alone
// cannot do for plain numbers.
bool DecodedHeader::Has(uint16_t id) const {
  for (const HeaderItem& item : items) {
    if (item.id == id) return true;
  }
  return false;
}

// Decodes from the first byte on each call and keeps no state between calls. Data that merely runs
// out sets a problem but not kBroken, so a caller with a growing file can try again; the items met
// up to there are already in the result.
DecodedHeader DecodeFileHeader(std::string_view bytes) {
  DecodedHeader result;
  // Each mark byte is judged as soon as it is present: a lone 0xAA is unfinished, a lone 0x00 is
  // already broken.
  const bool markWrong = (!bytes.empty() && static_cast<uint8_t>(bytes[0]) != kHeaderMark1) ||
                         (bytes.size() > 1 && static_cast<uint8_t>(bytes[1]) != kHeaderMark2);
  if (markWrong) {
    result.status = HeaderStatus::kBroken;
    result.problem = "no PACSAT file header: the file does not begin with 0xAA 0x55";
    return result;
  }
  if (bytes.size() < 2) {
    result.problem = "the data ends inside the header's mark";
    return result;
  }
  HeaderBuilder builder(result);
  size_t at = 2;
  for (;;) {
    // Tested before the remaining data, so that bytes without an end item are called broken rather
    // than waiting for more input forever.
    if (at + kItemHeadLength > kMaxHeaderLength) {
      result.status = HeaderStatus::kBroken;
      result.problem = "the header has no end item within the " + std::to_string(kMaxHeaderLength) +
                       " bytes a header can have";
      return result;
    }
    // The subtraction cannot wrap: `at` starts at 2 with at least 2 bytes present, and moves only
    // over data that was found to be there.
    if (bytes.size() - at < kItemHeadLength) {
      result.problem = "the data ends inside the header, after " + std::to_string(bytes.size()) +
                       " bytes and before its end item";
      return result;
    }
    // Low byte first. The casts keep a byte of 0x80 or more from being sign-extended where char is
    // signed.
    const uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                              static_cast<uint8_t>(bytes[at + 1]) << 8);
    const size_t length = static_cast<uint8_t>(bytes[at + 2]);
    // Both parts must match; an end id that carries data is taken as an ordinary unknown item.
    if (id == kEnd && length == 0) break;
    const size_t remaining = bytes.size() - at - kItemHeadLength;
    if (length > remaining) {
      result.problem = ItemLabel(id) + " at byte " + std::to_string(at) + " needs " +
                       std::to_string(length) + " data bytes and only " +
                       std::to_string(remaining) + " follow";
      return result;
    }
    builder.Take(id, bytes.substr(at + kItemHeadLength, length), at + kItemHeadLength);
    at += kItemHeadLength + length;
  }
  result.status = HeaderStatus::kComplete;
  // `at` still points to the end item, whose head counts too: a mark followed directly by the end
  // item gives 2 + 3 = 5.
  result.length = at + kItemHeadLength;
  builder.Finish();
  return result;
}

// Writes the checksums, sizes and offset as they stand in `h`; SealFileHeader is what computes
// them.
std::string EncodeFileHeader(const FileHeader& h) {
  HeaderWriter w;
  w.Number(kFileNumber, h.fileNumber, 4);
  w.Fixed(kFileName, h.fileName, 8);
  w.Fixed(kExtension, h.extension, 3);
  w.Number(kFileSize, h.fileSize, 4);
  w.Number(kCreateTime, static_cast<uint32_t>(h.createTime), 4);
  w.Number(kModifyTime, static_cast<uint32_t>(h.modifyTime), 4);
  w.Number(kSeuFlag, h.seuFlag, 1);
  w.Number(kFileType, h.fileType, 1);
  w.Number(kBodyChecksum, h.bodyChecksum, 2);
  w.Number(kHeaderChecksum, h.headerChecksum, 2);
  w.Number(kBodyOffset, h.bodyOffset, 2);
  w.Text(kSource, h.source);
  if (h.uploader) w.Fixed(kUploader, *h.uploader, kAx25AddressLength);
  w.Time(kUploadTime, h.uploadTime);
  w.Byte(kDownloadCount, h.downloadCount);
  // The decoder ties a downloader and a time to a destination by their position, so they must be
  // written directly after it.
  for (const HeaderDestination& destination : h.destinations) {
    w.Raw(kDestination, destination.address);
    if (destination.downloader) {
      w.Fixed(kDownloader, *destination.downloader, kAx25AddressLength);
    }
    w.Time(kDownloadTime, destination.downloadTime);
  }
  w.Time(kExpireTime, h.expireTime);
  w.Byte(kPriority, h.priority);
  w.Byte(kCompression, h.compression);
  w.Text(kBbsMessageType, h.bbsMessageType);
  w.Text(kBulletinId, h.bulletinId);
  w.Text(kTitle, h.title);
  w.Text(kKeywords, h.keywords);
  w.Text(kFileDescription, h.fileDescription);
  w.Text(kCompressionDescription, h.compressionDescription);
  w.Text(kUserFileName, h.userFileName);
  // These go last, wherever they stood in a decoded header, so decoding and encoding again can
  // change the item order.
  for (const HeaderItem& item : h.otherItems) w.Raw(item.id, item.data);
  return w.Finish();
}

// Fills in the fields that depend on the encoded header and on the body. The header checksum
// covers the bytes of the other three, so it must be computed last. A header of 120 bytes with a
// body of 1000 gets offset 120 and file size 1120. Any later change to a field calls for sealing
// again.
void SealFileHeader(FileHeader& header, std::string_view body) {
  // Every number has a fixed width, so the values filled in here do not move the length.
  const size_t length = EncodeFileHeader(header).size();
  header.bodyOffset = static_cast<uint16_t>(length);
  header.fileSize = static_cast<uint32_t>(length + body.size());
  header.bodyChecksum = ByteSum(body);
  header.headerChecksum = 0;
  const std::string bytes = EncodeFileHeader(header);
  // Decoding the fresh bytes finds where the checksum's data lies, so no offset has to be kept in
  // step with the order in EncodeFileHeader.
  const DecodedHeader decoded = DecodeFileHeader(bytes);
  if (decoded.headerChecksumAt) {
    header.headerChecksum = HeaderChecksumOf(bytes, *decoded.headerChecksumAt);
  }
}

// The sum modulo 65536: 300 bytes of 0xFF add up to 76500 and give 10964.
uint16_t ByteSum(std::string_view bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += static_cast<uint8_t>(c);
  return static_cast<uint16_t>(sum);
}

// Sums the header as if the two checksum bytes were zero, so the result is the same before and
// after the checksum is filled in.
uint16_t HeaderChecksumOf(std::string_view header, size_t checksumAt) {
  uint32_t sum = ByteSum(header);
  for (size_t i = checksumAt; i < checksumAt + 2 && i < header.size(); ++i) {
    // This may go below zero because ByteSum has already been cut to 16 bits, but unsigned
    // wrapping keeps the result right: 5 - 256 becomes 65285.
    sum -= static_cast<uint8_t>(header[i]);
  }
  return static_cast<uint16_t>(sum);
}

// Reads little-endian, so 34 12 gives 0x1234. Empty data gives 0, and bytes after the fourth are
// ignored.
uint32_t ItemNumber(std::string_view data) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
  }
  return value;
}

std::string ItemBytes(uint32_t value, size_t width) {
  std::string bytes;
  for (size_t i = 0; i < width; ++i) {
    // Bytes past the fourth are 0; the test also avoids a shift by 32 or more, which is undefined
    // for a 32-bit value. A width that is too small drops the high bytes.
    bytes += static_cast<char>(i < 4 ? (value >> (8 * i)) & 0xFF : 0);
  }
  return bytes;
}

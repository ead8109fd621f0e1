// The PACSAT file header, whole: one encoder and one decoder for every item of the header
// definition. A file begins with the mark 0xAA 0x55, then items of a 16-bit id (low byte
// first; bit 15 marks a user-defined item), a one-byte length and that many data bytes, ended
// by the item of id 0 and length 0. Numbers are little-endian; times are seconds since 1970,
// UTC. The directory listing keeps its own streaming decoder (header_decoder.h); this one
// reads a whole header from a buffer and is a pure function of its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace header_item {
constexpr uint16_t kEnd = 0x00;
constexpr uint16_t kFileNumber = 0x01;
constexpr uint16_t kFileName = 0x02;
constexpr uint16_t kExtension = 0x03;
constexpr uint16_t kFileSize = 0x04;
constexpr uint16_t kCreateTime = 0x05;
constexpr uint16_t kModifyTime = 0x06;
constexpr uint16_t kSeuFlag = 0x07;
constexpr uint16_t kFileType = 0x08;
constexpr uint16_t kBodyChecksum = 0x09;
constexpr uint16_t kHeaderChecksum = 0x0A;
constexpr uint16_t kBodyOffset = 0x0B;
constexpr uint16_t kSource = 0x10;
constexpr uint16_t kUploader = 0x11;
constexpr uint16_t kUploadTime = 0x12;
constexpr uint16_t kDownloadCount = 0x13;
constexpr uint16_t kDestination = 0x14;
constexpr uint16_t kDownloader = 0x15;
constexpr uint16_t kDownloadTime = 0x16;
constexpr uint16_t kExpireTime = 0x17;
constexpr uint16_t kPriority = 0x18;
constexpr uint16_t kCompression = 0x19;
constexpr uint16_t kBbsMessageType = 0x20;
constexpr uint16_t kBulletinId = 0x21;
constexpr uint16_t kTitle = 0x22;
constexpr uint16_t kKeywords = 0x23;
constexpr uint16_t kFileDescription = 0x24;
constexpr uint16_t kCompressionDescription = 0x25;
constexpr uint16_t kUserFileName = 0x26;
constexpr uint16_t kUserDefined = 0x8000;  // bit 15
}  // namespace header_item

constexpr uint8_t kHeaderMark1 = 0xAA;
constexpr uint8_t kHeaderMark2 = 0x55;
// The body offset item is 16 bits wide, so no header is longer than this.
constexpr size_t kMaxHeaderLength = 0xFFFF;
// The end item, and the head (id and length) of every item.
constexpr size_t kItemHeadLength = 3;
constexpr size_t kAx25AddressLength = 6;  // items 0x11 and 0x15

// What servers in use today keep of the free texts.
constexpr size_t kServerAddressMax = 32;  // source, destination, bulletin id, keywords,
                                          // user file name
constexpr size_t kServerTitleMax = 64;

namespace file_type {
constexpr uint8_t kAsciiText = 0x00;
constexpr uint8_t kCompressedAscii = 0x0A;
constexpr uint8_t kDescribed = 0xFF;  // described by item 0x24
}  // namespace file_type

namespace compression {
constexpr uint8_t kNone = 0;
constexpr uint8_t kPkarc = 1;
constexpr uint8_t kPkzip = 2;
constexpr uint8_t kGzip = 3;  // used by later ground stations
}  // namespace compression

// How an item's data is read.
enum class ItemKind {
  kNumber,       // little-endian unsigned number of the item's width
  kTime,         // 4 bytes, seconds since 1970 UTC
  kChecksum,     // 2 bytes
  kFixedText,    // text of exactly the item's width (padded with spaces)
  kText,         // text of any length
  kAx25Address,  // 6 bytes: a callsign padded with spaces (or zero bytes)
  kFileType,     // 1 byte, named by FileTypeName
  kCompression,  // 1 byte, named by CompressionName
};

struct ItemDefinition {
  uint16_t id;
  const char* name;
  ItemKind kind;
  uint8_t width;  // the data bytes the item must have; 0 for any number
};

// The definition of a known item, or nullptr for an unknown or user-defined one.
const ItemDefinition* FindItemDefinition(uint16_t id);
// "ASCII text", "Keplerian elements", ...; empty for a type the definition does not name.
std::string FileTypeName(uint8_t type);
// "none", "PKARC", "PKZIP", "gzip"; empty for others.
std::string CompressionName(uint8_t type);

struct HeaderItem {
  uint16_t id = 0;
  std::string data;
  bool operator==(const HeaderItem&) const = default;
};

// One addressee with the items that follow its destination item.
struct HeaderDestination {
  std::string address;                    // 0x14
  std::optional<std::string> downloader;  // 0x15, 6 bytes
  std::optional<int32_t> downloadTime;    // 0x16
  bool operator==(const HeaderDestination&) const = default;
};

struct FileHeader {
  // The mandatory items, 0x01 to 0x0B, always encoded.
  uint32_t fileNumber = 0;
  std::string fileName = "        ";  // 8 bytes
  std::string extension = "   ";      // 3 bytes
  uint32_t fileSize = 0;              // header and body together
  int32_t createTime = 0;
  int32_t modifyTime = 0;
  uint8_t seuFlag = 0;
  uint8_t fileType = 0;
  uint16_t bodyChecksum = 0;
  uint16_t headerChecksum = 0;
  uint16_t bodyOffset = 0;  // the header's length
  // The extended items of a message (all or none when made here), 0x10 to 0x18.
  std::optional<std::string> source;
  std::optional<std::string> uploader;  // 6 bytes
  std::optional<int32_t> uploadTime;
  std::optional<uint8_t> downloadCount;
  std::vector<HeaderDestination> destinations;
  std::optional<int32_t> expireTime;
  std::optional<uint8_t> priority;
  // Optional items.
  std::optional<uint8_t> compression;  // 0x19
  std::optional<std::string> bbsMessageType;
  std::optional<std::string> bulletinId;
  std::optional<std::string> title;
  std::optional<std::string> keywords;
  std::optional<std::string> fileDescription;
  std::optional<std::string> compressionDescription;
  std::optional<std::string> userFileName;
  // Items not taken into the fields above, in the order met: unknown and user-defined ones,
  // and repeats of known ones. Encoded after all the others.
  std::vector<HeaderItem> otherItems;
  bool operator==(const FileHeader&) const = default;
};

enum class HeaderStatus {
  kComplete,    // the header and its end item are all there
  kIncomplete,  // what there is could begin a header, but its end is not there yet
  kBroken,      // no header could begin or go on like this
};

struct DecodedHeader {
  HeaderStatus status = HeaderStatus::kIncomplete;
  // For kIncomplete and kBroken: what is wrong, in plain words.
  std::string problem;
  // Filled from the items met (for kIncomplete, those met so far).
  FileHeader header;
  // Every item in the order met, the end item not included.
  std::vector<HeaderItem> items;
  // For kComplete: the header's length, end item included (where the body begins).
  size_t length = 0;
  // Where the data of the first header checksum item lies, when there is one.
  std::optional<size_t> headerChecksumAt;
  // Things a well-made header would not have that still leave it readable (a mandatory item
  // missing, an item of the wrong width, a repeated item), in plain words.
  std::vector<std::string> notes;

  bool Has(uint16_t id) const;
};

// Reads the header at the start of `bytes`. Every length is checked against what remains;
// nothing past `bytes` is read. For a complete header decoded without notes, encoding
// `header` and decoding again gives the same header.
DecodedHeader DecodeFileHeader(std::string_view bytes);

// The header's bytes with the values as they stand: the mandatory items in id order, the
// extended items with each destination's 0x15 and 0x16 after it, the optional items in id
// order, the other items, the end item. Fixed-width texts are padded with spaces or cut to
// their width, other texts cut to 255 bytes.
std::string EncodeFileHeader(const FileHeader& header);
// Fills in the items that follow from the body: file size, body offset, body checksum and,
// after them, the header checksum.
void SealFileHeader(FileHeader& header, std::string_view body);

// The 16-bit sum of the bytes.
uint16_t ByteSum(std::string_view bytes);
// The header checksum of a header's bytes: their 16-bit sum with the two data bytes of its
// header checksum item (at `checksumAt`) taken as 0.
uint16_t HeaderChecksumOf(std::string_view header, size_t checksumAt);

// Little-endian numbers in item data; missing bytes read as 0.
uint32_t ItemNumber(std::string_view data);
std::string ItemBytes(uint32_t value, size_t width);

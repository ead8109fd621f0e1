// PACSAT file headers as the satellite's server writes them: the mark 0xAA 0x55, then items of
// a 16-bit id (low byte first), a one-byte length and the data, ended by the item 00 00 00.
// Two shapes, as real satellites send them: the extended header of user files, items in
// ascending id order, and the short header of the satellite's own log files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_config.h"

constexpr uint16_t kItemFileNumber = 0x01;
constexpr uint16_t kItemFileName = 0x02;
constexpr uint16_t kItemFileExtension = 0x03;
constexpr uint16_t kItemFileSize = 0x04;
constexpr uint16_t kItemCreateTime = 0x05;
constexpr uint16_t kItemModifyTime = 0x06;
constexpr uint16_t kItemSeuFlag = 0x07;
constexpr uint16_t kItemFileType = 0x08;
constexpr uint16_t kItemBodyChecksum = 0x09;
constexpr uint16_t kItemHeaderChecksum = 0x0A;
constexpr uint16_t kItemBodyOffset = 0x0B;
constexpr uint16_t kItemSource = 0x10;
constexpr uint16_t kItemUploader = 0x11;
constexpr uint16_t kItemUploadTime = 0x12;
constexpr uint16_t kItemDownloadCount = 0x13;
constexpr uint16_t kItemDestination = 0x14;
constexpr uint16_t kItemDownloader = 0x15;
constexpr uint16_t kItemDownloadTime = 0x16;
constexpr uint16_t kItemExpireTime = 0x17;
constexpr uint16_t kItemPriority = 0x18;
constexpr uint16_t kItemCompression = 0x19;
constexpr uint16_t kItemTitle = 0x22;
constexpr uint16_t kItemKeywords = 0x23;
constexpr uint16_t kItemUserFileName = 0x26;
constexpr uint16_t kItemClientVersion = 0x2A;
constexpr uint16_t kItemLatitude = 0x2E;
constexpr uint16_t kItemLongitude = 0x2F;

struct PacsatItem {
  uint16_t id = 0;
  std::string data;
};

// The header of a file of the store as the server lists and sends it.
std::string EncodePacsatHeader(const SimFile& file);
// Splits `bytes` (a header at its start, maybe followed by more) into its items, the end item
// not included; `length` is the header's length in bytes. False when there is no mark or the
// bytes end before the end item.
[[nodiscard]] bool ParsePacsatHeader(const std::string& bytes, std::vector<PacsatItem>& items,
                                     size_t& length);
// The mark, the items in their order, then the end item.
std::string SerializePacsatItems(const std::vector<PacsatItem>& items);
const PacsatItem* FindItem(const std::vector<PacsatItem>& items, uint16_t id);
// The header check value: the 16-bit sum of the bytes of the header at the start of `header`
// (what follows its end item not counted), the check item's own two data bytes counted as zero.
uint16_t HeaderChecksum(const std::string& header);
// The body check value: the 16-bit sum of the body's bytes.
uint16_t BodyChecksum(const std::string& body);
// Overwrites the data of the first item `id` of the header at the start of `header`; false
// when there is no such item with data of that length (the header keeps its shape).
[[nodiscard]] bool SetHeaderItem(std::string& header, uint16_t id, const std::string& data);
// Puts the header's own check value into its check item, if it has one.
void SetHeaderChecksum(std::string& header);
// The fields of a file taken from the items of a header (those the store keeps).
void FileFromHeaderItems(const std::vector<PacsatItem>& items, SimFile& file);
// The file's header: its own uploaded header with the server's items filled in, or one made
// from its fields.
std::string FileHeaderBytes(const SimFile& file);
// The file as downloaded: header, then body.
std::string FileContents(const SimFile& file);
// Little-endian numbers of item data (at most four bytes; missing bytes read as 0).
uint32_t LittleEndianValue(const std::string& data);
std::string LittleEndianBytes(uint32_t value, int count);

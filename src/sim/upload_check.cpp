/*
 * Judges an uploaded file by its header and fills in the server's own header items.
 * CheckUploadedFile parses once, then compares the items with two rule tables and with the file
 * itself; the first test that fails decides the error code. The order also protects the later
 * steps, which read items that the earlier ones have proved present. WithServerItems works on a
 * copy of the header and renews the checksum last.
 */
#include "sim/upload_check.h"

#include <cstdio>
#include <vector>

#include "sim/pacsat_header.h"

namespace {

struct ItemRule {
  uint16_t id;
  size_t length;  // 0: any length
};

constexpr ItemRule kMandatoryItems[] = {
    {kItemFileNumber, 4},   {kItemFileName, 8},       {kItemFileExtension, 3}, {kItemFileSize, 4},
    {kItemCreateTime, 4},   {kItemModifyTime, 4},     {kItemSeuFlag, 1},       {kItemFileType, 1},
    {kItemBodyChecksum, 2}, {kItemHeaderChecksum, 2}, {kItemBodyOffset, 2},
};

// A message carries all of these or none.
constexpr ItemRule kExtendedItems[] = {
    {kItemSource, 0},        {kItemUploader, 6},    {kItemUploadTime, 4},
    {kItemDownloadCount, 1}, {kItemDestination, 0}, {kItemDownloader, 6},
    {kItemDownloadTime, 4},  {kItemExpireTime, 4},  {kItemPriority, 1},
};

// Counts rules that are met, not items, so an item that occurs twice still counts once.
size_t CountPresent(const std::vector<PacsatItem>& items, const ItemRule* rules, size_t count) {
  size_t present = 0;
  for (size_t i = 0; i < count; ++i) present += FindItem(items, rules[i].id) != nullptr;
  return present;
}

// An absent item passes here; CountPresent is what detects missing ones.
bool LengthsRight(const std::vector<PacsatItem>& items, const ItemRule* rules, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PacsatItem* item = FindItem(items, rules[i].id);
    if (item != nullptr && rules[i].length != 0 && item->data.size() != rules[i].length) {
      return false;
    }
  }
  return true;
}

// The item must exist, as the result of FindItem is used without a null check. CheckUploadedFile
// therefore calls this only for mandatory items, after counting them.
uint32_t Value(const std::vector<PacsatItem>& items, uint16_t id) {
  return LittleEndianValue(FindItem(items, id)->data);
}

// Gives exactly `width` characters: at width 6, "CALL" gets two spaces, and a longer text is cut.
std::string Padded(const std::string& text, size_t width) {
  std::string result = text.substr(0, width);
  result.resize(width, ' ');
  return result;
}

}  // namespace

uint8_t CheckUploadedFile(const std::string& file) {
  if (file.size() < 2 || static_cast<uint8_t>(file[0]) != 0xAA ||
      static_cast<uint8_t>(file[1]) != 0x55) {
    return kErNoPfh;
  }
  std::vector<PacsatItem> items;
  size_t length = 0;
  if (!ParsePacsatHeader(file, items, length)) return kErBadHeader;
  // With nine extended items, a count of 0 or 9 passes and 1 to 8 is refused.
  const size_t extended = CountPresent(items, kExtendedItems, std::size(kExtendedItems));
  if (CountPresent(items, kMandatoryItems, std::size(kMandatoryItems)) !=
          std::size(kMandatoryItems) ||
      (extended != 0 && extended != std::size(kExtendedItems))) {
    return kErMandatoryFieldMissing;
  }
  if (!LengthsRight(items, kMandatoryItems, std::size(kMandatoryItems)) ||
      !LengthsRight(items, kExtendedItems, std::size(kExtendedItems))) {
    return kErBadHeader;
  }
  const std::string header = file.substr(0, length);
  if (Value(items, kItemHeaderChecksum) != HeaderChecksum(header)) return kErHeaderCheck;
  // A header of 140 bytes with a body of 60 must state a file size of 200 and a body offset of
  // 140.
  if (Value(items, kItemFileSize) != file.size() || Value(items, kItemBodyOffset) != length) {
    return kErBadHeader;
  }
  if (Value(items, kItemBodyChecksum) != BodyChecksum(file.substr(length))) return kErBodyCheck;
  return 0;
}

std::string WithServerItems(std::string header, const ServerItems& items) {
  char name[16];
  // Eight digits fill the 8-byte name item: number 26 becomes "0000001A".
  std::snprintf(name, sizeof name, "%08X", items.number);
  // Without a hyphen, find returns npos and substr keeps the whole callsign; "CALL-2" becomes
  // "CALL".
  const std::string uploader = items.uploader.substr(0, items.uploader.find('-'));
  (void)SetHeaderItem(header, kItemFileNumber, LittleEndianBytes(items.number, 4));
  (void)SetHeaderItem(header, kItemFileName, name);
  (void)SetHeaderItem(header, kItemUploadTime, LittleEndianBytes(items.uploadTime, 4));
  (void)SetHeaderItem(header, kItemUploader, Padded(uploader, 6));
  // Has to follow every item change, because the checksum covers the header's contents.
  SetHeaderChecksum(header);
  return header;
}

// What the satellite's server does with a file once its upload has ended: it takes the file
// only when it begins with a sound PACSAT file header that describes it (every mandatory item,
// the extended items of a message all or none, the file size, the body offset and both check
// values right), and then sets the items that are the server's to set.
#pragma once

#include <cstdint>
#include <string>

// FTL0 error codes of a refused upload.
constexpr uint8_t kErMandatoryFieldMissing = 6;
constexpr uint8_t kErNoPfh = 7;
constexpr uint8_t kErBadHeader = 14;
constexpr uint8_t kErHeaderCheck = 15;
constexpr uint8_t kErBodyCheck = 16;

// 0 when the server takes `file` (header and body as they arrived), else the error code it
// refuses it with.
uint8_t CheckUploadedFile(const std::string& file);

// The items the server sets in the header of a file it took.
struct ServerItems {
  uint32_t number = 0;
  uint32_t uploadTime = 0;
  std::string uploader;  // the callsign of the link, its SSID dropped
};
// `header` with the file number, the file name (the number in hexadecimal), the upload time
// and the AX.25 uploader filled in where it has those items, and its check value made anew.
std::string WithServerItems(std::string header, const ServerItems& items);

/*
 * Builds each packet as one string: a two-byte header, then the info bytes, with file numbers,
 * offsets and lengths laid out by LongToBytes.
 */
#include "ftl0/outgoing.h"

#include "ftl0/packet.h"
#include "store/time_conv.h"

namespace {

// An info length above 255 would need the top three bits of the type byte, which stay 0 here; nine
// bytes is the longest these packets use.
ShortString Header(uint8_t infoLength, uint16_t type) {
  return ShortString{static_cast<char>(infoLength), static_cast<char>(type)};
}

}  // namespace

ShortString DownloadCommandPacket(int32_t fileNumber, int32_t offset) {
  // The trailing 00 is counted in the length: nine info bytes.
  return Header(9, packet_type::kDownloadCommand) + LongToBytes(fileNumber) + LongToBytes(offset) +
         ShortString(1, '\0');
}

ShortString DownloadAcknowledgementPacket() {
  return Header(1, packet_type::kDownloadAcknowledgement) + ShortString(1, '\0');
}

ShortString UploadCommandPacket(int32_t fileNumber, int32_t fileLength) {
  return Header(8, packet_type::kUploadCommand) + LongToBytes(fileNumber) + LongToBytes(fileLength);
}

ShortString DataEndPacket() {
  return Header(0, packet_type::kDataEnd);
}

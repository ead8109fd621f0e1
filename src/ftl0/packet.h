// The FTL0 packet receiver: turns the bytes received while a server-mode link is up into
// packets by their two-byte headers and dispatches each complete packet by its type.
#pragma once

#include <cstdint>

#include "screen/text.h"

// The header and the most info bytes its 11-bit length can announce (2047): every packet the
// server can frame fits whole.
constexpr int kPacketBufferSize = 2 + 2047;

// FTL0's packet types.
namespace packet_type {
constexpr uint16_t kData = 0;
constexpr uint16_t kDataEnd = 1;
constexpr uint16_t kLoginResponse = 2;
constexpr uint16_t kUploadCommand = 3;
constexpr uint16_t kUploadGo = 4;
constexpr uint16_t kUploadError = 5;
constexpr uint16_t kUploadAcknowledgement = 6;
constexpr uint16_t kUploadRefusal = 7;
constexpr uint16_t kDownloadCommand = 8;
constexpr uint16_t kDownloadError = 9;
constexpr uint16_t kDownloadAborted = 10;
constexpr uint16_t kDownloadCompleted = 11;
constexpr uint16_t kDownloadAcknowledgement = 12;
constexpr uint16_t kDirectoryCommand = 15;
constexpr uint16_t kSelectCommand = 16;
constexpr uint16_t kSelectResponse = 17;
}  // namespace packet_type

struct PacketReceiver {
  uint8_t buffer[kPacketBufferSize + 1] = {};  // positions 1 to 2049; header at 1 and 2
  uint16_t count = 0;
  uint16_t type = 0;
  int32_t length = 0;
};

extern PacketReceiver gPacketReceiver;

// The receiver at its start state: no packet begun.
void ResetPacketReceiver();
// One received byte, in arrival order; a byte that completes a packet runs its handler first.
void ReceivePacketByte(uint8_t byte);
// The two header bytes of a data packet with `infoLength` info bytes.
ShortString DataHeader(int infoLength);

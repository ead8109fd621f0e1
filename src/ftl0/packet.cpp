// gPacketReceiver holds the packet being received: its bytes from position 1, how many have
// arrived, and the type and info length decoded from its header. ReceivePacketByte is the
// only writer; the count goes back to 0 before a complete packet's handler runs, so a packet
// that arrives inside a handler (every TNC prompt wait receives) starts afresh. Type and
// length keep their values after the packet for the protocol-error report.
#include "ftl0/packet.h"

#include "ftl0/directory_request.h"
#include "ftl0/download.h"
#include "ftl0/session.h"
#include "ftl0/upload.h"
#include "screen/console.h"

PacketReceiver gPacketReceiver;

namespace {

constexpr int kHeaderSize = 2;

void ReportProtocolError(int32_t length, uint16_t type) {
  WriteLine();
  WriteLine("File Transfer Protocol Error: Unexpected response.");
  WriteLine("L: 0x" + HexText(static_cast<uint32_t>(length), true) + " R: 0x" +
            HexText(type, true));
  EndSession();
}

bool HeaderExpected(uint16_t type, int32_t length) {
  return DownloadHeaderExpected(type, length) && DirectoryHeaderExpected(type, length);
}

// Handlers read the info bytes in place; none reads them after its first SetTncMode.
void DispatchPacket(uint16_t type, const uint8_t* info, int32_t length) {
  using namespace packet_type;
  switch (type) {
    case kData:
      if (gSession.directoryRequested) {
        HandleDirectoryData(info, length);
      } else if (gSession.downloadRequested) {
        HandleDownloadData(info, length);
      }
      break;
    case kDataEnd:
      if (gSession.directoryRequested) {
        HandleDirectoryDataEnd();
      } else if (gSession.downloadRequested) {
        HandleDownloadDataEnd();
      }
      break;
    case kLoginResponse:
      HandleLoginResponse(info, length);
      break;
    case kUploadGo:
      if (gSession.uploadRequested) HandleUploadGo(info, length);
      break;
    case kUploadError:
      HandleUploadError(info, length);
      break;
    case kUploadAcknowledgement:
      HandleUploadAcknowledgement();
      break;
    case kUploadRefusal:
      HandleUploadRefusal(info, length);
      break;
    case kDownloadError:
      HandleDownloadError(info, length);
      break;
    case kDownloadAborted:
      HandleDownloadAborted();
      break;
    case kDownloadCompleted:
      HandleDownloadCompleted();
      break;
    case kSelectResponse:
      if (gSession.directoryRequested) HandleSelectResponse(info, length);
      break;
    default:
      ReportProtocolError(length, type);
      break;
  }
}

}  // namespace

void ResetPacketReceiver() {
  gPacketReceiver = PacketReceiver{};
}

void ReceivePacketByte(uint8_t byte) {
  PacketReceiver& receiver = gPacketReceiver;
  // The count never passes the length + 2 that its header announced, at most the buffer's
  // size: each packet is taken whole and the byte after it is always the first of a header.
  ++receiver.count;
  receiver.buffer[receiver.count] = byte;
  receiver.type = receiver.buffer[2] & 0x1F;
  receiver.length = receiver.buffer[1] + 256 * (receiver.buffer[2] >> 5);
  // In a download or a directory exchange the header shows whether the framing held: one the
  // server cannot send at that point means the packet before it was cut (a lost link whose
  // TNC text filled its rest, bytes lost or added on the line), so a download's packet before
  // it is dropped and the session ends.
  if (receiver.count == kHeaderSize && !HeaderExpected(receiver.type, receiver.length)) {
    receiver.count = 0;
    DropDownloadDataBehind();
    ReportProtocolError(receiver.length, receiver.type);
    return;
  }
  if (receiver.count != receiver.length + kHeaderSize) return;
  receiver.count = 0;
  // A packet received whole after a download's data packet: that one was framed right.
  if (!WriteDownloadDataBehind()) return;
  DispatchPacket(receiver.type, &receiver.buffer[kHeaderSize + 1], receiver.length);
}

ShortString DataHeader(int infoLength) {
  ShortString header;
  header += static_cast<char>(infoLength & 0xFF);
  header += static_cast<char>(((infoLength >> 8) << 5) | packet_type::kData);
  return header;
}

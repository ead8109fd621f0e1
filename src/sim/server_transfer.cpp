// Downloads and uploads on the server's side. A download sends the file (header, then body)
// from the asked offset in data packets of seeded sizes, a data end, and after the station's
// acknowledgement the download completed packet. An upload command opens a new partial upload
// under a new number, or continues one the server holds at the offset it has; the data packets
// fill it, and the data end makes it a file of the store: an error when the length is not the
// one announced, a refusal when its header does not hold (upload_check.h).
// Partial uploads belong to the store and outlive the link.
#include <algorithm>

#include "sim/pacsat_header.h"
#include "sim/sim_parts.h"
#include "sim/upload_check.h"

namespace {

constexpr uint8_t kTypeData = 0;
constexpr uint8_t kTypeDataEnd = 1;
constexpr uint8_t kTypeUploadGo = 4;
constexpr uint8_t kTypeUploadError = 5;
constexpr uint8_t kTypeUploadAck = 6;
constexpr uint8_t kTypeUploadRefusal = 7;
constexpr uint8_t kTypeDownloadError = 9;
constexpr uint8_t kTypeDownloadAborted = 10;
constexpr uint8_t kTypeDownloadCompleted = 11;

constexpr uint8_t kErIllFormedCmd = 1;
constexpr uint8_t kErBadContinue = 2;
constexpr uint8_t kErNoSuchFileNumber = 4;
constexpr uint8_t kErFileComplete = 12;

// Code 0 switches the fault off whatever its pass says, which matters because pass 0 means every
// pass.
bool FaultActive(const SimServerFault& fault, const SimWorld& world) {
  return fault.code != 0 && FaultPassMatches(fault.pass, world);
}

void SendCode(SimWorld& world, uint8_t type, int code) {
  ServerSendPacket(world, type, std::string(1, static_cast<char>(code & 0xFF)));
}

// The file a checked upload makes: its header with the server's items set, then its body.
SimFile UploadedFile(const SimWorld& world, const SimPartialUpload& partial) {
  // The parse results are ignored because ServerUploadEnd comes here only after CheckUploadedFile
  // has returned 0 for these same bytes.
  std::vector<PacsatItem> items;
  size_t length = 0;
  (void)ParsePacsatHeader(partial.bytes, items, length);
  // Read once, so that the upload time in the header and the one ServerSelectCommand sorts by are
  // the same.
  const uint32_t now = SimSatelliteSeconds(world);
  SimFile file;
  file.uploadedHeader = WithServerItems(partial.bytes.substr(0, length),
                                        {partial.number, now, TncStationCallsign(world)});
  (void)ParsePacsatHeader(file.uploadedHeader, items, length);
  FileFromHeaderItems(items, file);
  file.body = partial.bytes.substr(length);
  file.number = partial.number;
  file.uploadTime = now;
  return file;
}

}  // namespace

void ServerDownloadCommand(SimWorld& world, const std::string& info) {
  SimServer& server = world.server;
  const SimFaults& faults = world.config.faults;
  // Any new download command, even one that ends in an error, gives up the wait for the last one's
  // acknowledgement. An acknowledgement that comes late is then ignored.
  server.downloadAwaitingAck = false;
  // The command needs a file number and an offset of four bytes each; bytes after these eight are
  // not read.
  if (info.size() < 8) {
    SendCode(world, kTypeDownloadError, kErIllFormedCmd);
    return;
  }
  if (FaultActive(faults.downloadError, world)) {
    SendCode(world, kTypeDownloadError, faults.downloadError.code);
    return;
  }
  const uint32_t number = LittleEndianValue(info.substr(0, 4));
  const uint32_t offset = LittleEndianValue(info.substr(4, 4));
  SimFile* file = FindStoreFile(world.store, number);
  if (file == nullptr) {
    SendCode(world, kTypeDownloadError, kErNoSuchFileNumber);
    return;
  }
  const std::string contents = FileContents(*file);
  // An offset equal to the size is allowed: the station has it all, so the loop sends no data and
  // the data end follows at once.
  if (offset > contents.size()) {
    SendCode(world, kTypeDownloadError, kErBadContinue);
    return;
  }
  const bool abort = faults.downloadAbort && FaultPassMatches(faults.downloadAbortPass, world);
  const uint32_t most = std::clamp<uint32_t>(world.config.downloadPacketMax, 1, 2047);
  // The least is clamped to the most, so the random range is never reversed: with a maximum of 100
  // and a minimum of 256, both become 100.
  const uint32_t least = std::clamp<uint32_t>(world.config.downloadPacketMin, 1, most);
  size_t position = offset;
  size_t sent = 0;
  for (;;) {
    // Tested before the end of the file, so an abort after 0 bytes comes before any data, and one
    // set to exactly the bytes left still replaces the data end. If fewer bytes are left than
    // that, the download ends normally.
    if (abort && sent >= faults.downloadAbortAfterBytes) {
      ServerSendPacket(world, kTypeDownloadAborted, "");
      return;
    }
    if (position >= contents.size()) break;
    size_t size =
        std::min<size_t>(RandomBetween(world.random, least, most), contents.size() - position);
    // The test above has returned unless sent is below the limit, so the subtraction cannot wrap.
    // With a limit of 300 and 256 bytes sent, the next packet has at most 44.
    if (abort) size = std::min<size_t>(size, faults.downloadAbortAfterBytes - sent);
    ServerSendPacket(world, kTypeData, contents.substr(position, size));
    position += size;
    sent += size;
  }
  ServerSendPacket(world, kTypeDataEnd, "");
  // Set only after the data end, so an aborted download never counts as completed.
  server.downloadAwaitingAck = true;
  server.downloadNumber = number;
}

void ServerDownloadAck(SimWorld& world, const std::string&) {
  SimServer& server = world.server;
  if (!server.downloadAwaitingAck) {
    ++world.stats.ignoredPackets;
    return;
  }
  // Cleared at the first acknowledgement, so a repeated one is ignored and the file is not counted
  // twice.
  server.downloadAwaitingAck = false;
  if (SimFile* file = FindStoreFile(world.store, server.downloadNumber)) ++file->timesDownloaded;
  ++world.stats.downloadsCompleted;
  ServerSendPacket(world, kTypeDownloadCompleted, "");
}

void ServerUploadCommand(SimWorld& world, const std::string& info) {
  SimServer& server = world.server;
  SimStore& store = world.store;
  const SimFaults& faults = world.config.faults;
  // An upload command closes the upload in progress whatever its own outcome. The bytes received
  // so far stay in the store and can be continued by number.
  server.uploadActive = false;
  if (info.size() < 8) {
    SendCode(world, kTypeUploadError, kErIllFormedCmd);
    return;
  }
  if (FaultActive(faults.uploadRefusal, world)) {
    SendCode(world, kTypeUploadRefusal, faults.uploadRefusal.code);
    return;
  }
  if (faults.uploadErrorAtCommand && FaultActive(faults.uploadError, world)) {
    SendCode(world, kTypeUploadError, faults.uploadError.code);
    return;
  }
  const uint32_t number = LittleEndianValue(info.substr(0, 4));
  const uint32_t length = LittleEndianValue(info.substr(4, 4));
  uint32_t offset = 0;
  // Number 0 asks for a new upload. It enters the store before any data comes, so it can be
  // continued even if the link is lost right after the go.
  if (number == 0) {
    SimPartialUpload partial;
    partial.number = store.nextFileNumber++;
    partial.length = length;
    store.partialUploads.push_back(partial);
    server.uploadNumber = partial.number;
  } else if (SimPartialUpload* partial = FindPartialUpload(store, number)) {
    // The announced length identifies the upload along with its number; a different one is refused
    // and the partial upload is left as it was.
    if (partial->length != length) {
      SendCode(world, kTypeUploadError, kErBadContinue);
      return;
    }
    // Data packets carry no position and are simply appended, so the station must go on from
    // exactly this offset.
    offset = static_cast<uint32_t>(partial->bytes.size());
    server.uploadNumber = number;
  } else {
    // A number that is already a file of the store is answered as complete; one the server does
    // not know cannot be continued.
    SendCode(world, kTypeUploadError,
             FindStoreFile(store, number) != nullptr ? kErFileComplete : kErBadContinue);
    return;
  }
  server.uploadActive = true;
  ServerSendPacket(world, kTypeUploadGo,
                   LittleEndianBytes(server.uploadNumber, 4) + LittleEndianBytes(offset, 4));
}

void ServerUploadData(SimWorld& world, const std::string& info) {
  // Looked up by number for each packet, as the store's list may change between packets and a kept
  // pointer would not follow it.
  SimPartialUpload* partial = world.server.uploadActive
                                  ? FindPartialUpload(world.store, world.server.uploadNumber)
                                  : nullptr;
  if (partial == nullptr) {
    ++world.stats.ignoredPackets;
    return;
  }
  // Packets of more than 128 bytes are only counted; their data is taken all the same.
  if (info.size() > 128) ++world.stats.oversizeUploadPackets;
  // The announced length is not compared here. Too many bytes show up at the data end, like too
  // few.
  partial->bytes += info;
}

void ServerUploadEnd(SimWorld& world) {
  SimServer& server = world.server;
  SimPartialUpload* partial =
      server.uploadActive ? FindPartialUpload(world.store, server.uploadNumber) : nullptr;
  // Cleared after the lookup and before the checks, so every outcome closes the upload and a
  // second data end is ignored.
  server.uploadActive = false;
  if (partial == nullptr) {
    ++world.stats.ignoredPackets;
    return;
  }
  const SimFaults& faults = world.config.faults;
  if (!faults.uploadErrorAtCommand && FaultActive(faults.uploadError, world)) {
    // Unlike a lost link, a failure at the data end discards the bytes, here and in the checks
    // below. The station has to start again with number 0.
    RemovePartialUpload(world.store, partial->number);
    SendCode(world, kTypeUploadError, faults.uploadError.code);
    return;
  }
  if (partial->bytes.size() != partial->length) {
    RemovePartialUpload(world.store, partial->number);
    SendCode(world, kTypeUploadError, kErBodyCheck);
    return;
  }
  // 0 means the file is accepted; any other value goes to the station as the code of the refusal.
  if (const uint8_t refusal = CheckUploadedFile(partial->bytes); refusal != 0) {
    RemovePartialUpload(world.store, partial->number);
    SendCode(world, kTypeUploadRefusal, refusal);
    return;
  }
  // The file is built before the removal, because partial points into the store and must not be
  // used afterwards.
  const SimFile file = UploadedFile(world, *partial);
  RemovePartialUpload(world.store, partial->number);
  world.store.files.push_back(file);
  ++world.stats.uploadsCompleted;
  ServerSendPacket(world, kTypeUploadAck, "");
}

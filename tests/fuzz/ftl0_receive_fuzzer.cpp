// The FTL0 receive path with its handlers: the first byte chooses the pending operation (a
// directory request, a download of 1A2B.PDL, an upload of MSG.OUT), the rest is what the link
// brings once the carrier is up, taken byte by byte from the receive ring as the main loop
// does; then the carrier drops. Whatever the bytes:
// - the download's files (1A2B.PDL, 1A2B.DL) hold nothing but the data packets' info, in order,
//   and a completed one is the file its own header describes;
// - the operator's MSG.OUT is under one of its names, unchanged;
// - PACSAT.DIR holds whole records;
// - the carrier's loss ends every operation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ftl0/download.h"
#include "ftl0/session.h"
#include "ftl0/upload.h"
#include "fuzz_station.h"
#include "platform/serial_device.h"
#include "serial/serial_port.h"
#include "store/file_check.h"
#include "store/stamps.h"
#include "store/transfer_files.h"
#include "tnc/link_monitor.h"
#include "tnc/tnc_modes.h"

namespace {

constexpr char kMessage[] = "A message of the operator's, to be sent unchanged.\r\n";

// The info bytes of the data packets (type 0) after the first login response, framed as the
// server frames them: two header bytes, the 11-bit length and the 5-bit type.
std::string DataAfterLogin(const std::string& stream) {
  std::string data;
  bool loggedIn = false;
  size_t at = 0;
  while (at + 2 <= stream.size()) {
    const uint8_t first = static_cast<uint8_t>(stream[at]);
    const uint8_t second = static_cast<uint8_t>(stream[at + 1]);
    const size_t length = first + 256u * (second >> 5);
    if (at + 2 + length > stream.size()) break;
    const uint8_t type = second & 0x1F;
    if (type == 2) loggedIn = true;
    if (type == 0 && loggedIn) data += stream.substr(at + 2, length);
    at += 2 + length;
  }
  return data;
}

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

void StartOperation(uint8_t choice) {
  switch (choice % 3) {
    case 0:
      gSession.selectAll = true;
      RequestStamp = ReadRequestStamp(kStampFileAll);
      gSession.directoryRequested = true;
      SetTncMode(TncMode::kConnect);
      break;
    case 1:
      WriteFuzzFile("1A2B.PDL", "");
      ChooseDownload();
      break;
    default:
      WriteFuzzFile("MSG.OUT", kMessage);
      ChooseUpload();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  StartFuzzStation();
  const uint8_t choice = data[0];
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
  StartOperation(choice);

  FakeSerialDevice& serial = FuzzSerial();
  serial.SetModemStatus(serial.ModemStatus() | kMsrDcd);
  CheckLink();
  FUZZ_CHECK(gSession.connected, "the link came up");
  for (char c : stream) {
    FUZZ_CHECK(serial.InjectNow(static_cast<uint8_t>(c)), "the ring takes every byte");
    while (ByteAvailable()) HandleReceivedByte();
    CheckLink();
  }
  serial.SetModemStatus(serial.ModemStatus() & static_cast<uint8_t>(~kMsrDcd));
  CheckLink();
  while (ByteAvailable()) HandleReceivedByte();

  const std::string fileData = DataAfterLogin(stream);
  for (const char* name : {"1A2B.PDL", "1A2B.DL"}) {
    FUZZ_CHECK(IsPrefix(ReadFuzzFile(name), fileData),
               std::string(name) + " holds bytes that no data packet brought");
  }
  if (FuzzFileExists("1A2B.DL")) {
    const FileCheck check = CheckWholeFile(ReadFuzzFile("1A2B.DL"));
    FUZZ_CHECK(check.verdict == FileVerdict::kSound,
               "a completed file fails its check: " + check.problem);
  }
  if (choice % 3 == 2) {
    bool kept = false;
    for (const std::string& name : FuzzFileNames()) kept = kept || ReadFuzzFile(name) == kMessage;
    FUZZ_CHECK(kept, "the operator's message is under none of its names");
  }
  const std::string records = ReadFuzzFile("PACSAT.DIR");
  FUZZ_CHECK(records.size() % 74 == 0, "PACSAT.DIR holds a torn record");
  FUZZ_CHECK(!gSession.connected && !gSession.directoryRequested && !gSession.downloadRequested &&
                 !gSession.uploadRequested,
             "the carrier's loss ends every operation");
  return 0;
}

// Directory data through the listing's streaming decoder, as a directory session feeds it with
// the directory file open: every header it completes is listed, the new ones stored. Then, when
// the bytes left no header open, a header of the simulator's: it must decode exactly as it does
// on its own, whatever came before. The directory file holds whole records, and no more of them
// than headers were begun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_station.h"
#include "sim/pacsat_header.h"
#include "store/header_decoder.h"
#include "store/transfer_files.h"

namespace {

std::string KnownHeader() {
  SimFile file;
  file.number = 0x7E57;
  file.name = "REPORT  ";
  file.extension = "TXT";
  file.source = "G0ABC";
  file.destination = "ALL";
  file.uploadTime = 1796083200;
  file.title = "Report on the pass";
  file.keywords = "TEST";
  file.body = "body";
  return EncodePacsatHeader(file);
}

void Feed(const std::string& bytes) {
  for (char c : bytes) FeedDirectoryByte(static_cast<uint8_t>(c));
}

// The entry the known header gives on a decoder that has seen nothing else.
DirectoryEntry AloneEntry() {
  StartFuzzStation();
  Feed(KnownHeader());
  return gHeaderDecoder.entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DirectoryEntry kAlone = AloneEntry();
  StartFuzzStation();
  FUZZ_CHECK(OpenDirectoryFile("PACSAT.DIR") == 0, "the directory file opens");
  Feed(std::string(reinterpret_cast<const char*>(data), size));
  const bool headerOpen = gHeaderDecoder.inHeader;
  const uint32_t begun = HeadersStarted;
  if (!headerOpen) {
    Feed(KnownHeader());
    FUZZ_CHECK(!gHeaderDecoder.inHeader && gHeaderDecoder.entry == kAlone,
               "bytes before a header changed how it decodes");
  }
  CloseTransferFiles();
  const std::string records = ReadFuzzFile("PACSAT.DIR");
  FUZZ_CHECK(records.size() % kDirectoryEntrySize == 0, "PACSAT.DIR holds a torn record");
  FUZZ_CHECK(records.size() / kDirectoryEntrySize <= begun + (headerOpen ? 0u : 1u),
             "more records than headers begun");
  return 0;
}

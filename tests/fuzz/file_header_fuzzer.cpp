// The whole-header decoder and the check of a file against its header, on any bytes:
// - a complete header read without notes encodes and decodes to the same header;
// - every shorter start of a complete header is incomplete, never broken;
// - a broken header stays broken whatever follows it;
// - a file the check finds sound has no start the check finds wrong;
// - the header, sealed over the body that follows it, makes a file the check finds sound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_station.h"
#include "store/file_check.h"
#include "store/file_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DecodedHeader decoded = DecodeFileHeader(bytes);
  if (decoded.status == HeaderStatus::kComplete) {
    FUZZ_CHECK(decoded.length <= bytes.size(), "a header longer than the bytes");
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, decoded.length / 2, decoded.length - 1}) {
      FUZZ_CHECK(DecodeFileHeader(bytes.substr(0, cut)).status == HeaderStatus::kIncomplete,
                 "the first " + std::to_string(cut) + " bytes of a complete header");
    }
    if (decoded.notes.empty()) {
      const DecodedHeader again = DecodeFileHeader(EncodeFileHeader(decoded.header));
      FUZZ_CHECK(again.status == HeaderStatus::kComplete && again.header == decoded.header,
                 "a header encoded and decoded again differs");
    }
    FileHeader sealed = decoded.header;
    const std::string body = bytes.substr(decoded.length);
    SealFileHeader(sealed, body);
    const std::string encoded = EncodeFileHeader(sealed);
    if (encoded.size() <= kMaxHeaderLength) {
      const FileCheck check = CheckWholeFile(encoded + body);
      FUZZ_CHECK(check.verdict == FileVerdict::kSound, "a sealed file fails: " + check.problem);
    }
  }
  if (decoded.status == HeaderStatus::kBroken) {
    FUZZ_CHECK(DecodeFileHeader(bytes + std::string(3, '\0')).status == HeaderStatus::kBroken,
               "a broken header mended by what follows it");
  }
  if (CheckWholeFile(bytes).verdict == FileVerdict::kSound) {
    for (size_t cut : {size_t{0}, size_t{2}, size / 3, size / 2, size - 1}) {
      FUZZ_CHECK(CheckFileStart(bytes.substr(0, cut), size).verdict != FileVerdict::kWrong,
                 "the start of a sound file is wrong at " + std::to_string(cut));
    }
  }
  return 0;
}

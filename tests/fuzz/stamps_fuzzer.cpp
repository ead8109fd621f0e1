// A request stamp file as anything may leave it, read as the directory request reads it: the
// value of a first line of one to eight hexadecimal digits is that number, anything else
// reads as some value without harm; the four bytes of the request stamp are that value; and
// the value written back reads back the same, as eight upper-case digits and CR LF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_station.h"
#include "store/stamps.h"
#include "store/time_conv.h"

namespace {

bool HexLine(const std::string& line, uint32_t& value) {
  if (line.empty() || line.size() > 8) return false;
  value = 0;
  for (char c : line) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzStation();
  const std::string content(reinterpret_cast<const char*>(data), size);
  WriteFuzzFile(kStampFileAll, content);
  int32_t value = 0;
  FUZZ_CHECK(ReadStampFile(kStampFileAll, value), "the stamp file opens");
  // The first line: up to a line feed, a carriage return before it dropped.
  std::string line = content.substr(0, content.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  uint32_t expected = 0;
  if (HexLine(line, expected)) {
    FUZZ_CHECK(static_cast<uint32_t>(value) == expected, "the stamp " + line + " read wrongly");
  }
  const ShortString stamp = ReadRequestStamp(kStampFileAll);
  FUZZ_CHECK(stamp == LongToBytes(value), "the request stamp is not the file's value");

  FUZZ_CHECK(SaveStampFile(kStampFileAll, value), "the stamp is written");
  FUZZ_CHECK(ReadFuzzFile(kStampFileAll) == StampFileText(value) + "\r\n", "the stamp file's form");
  int32_t again = 0;
  FUZZ_CHECK(ReadStampFile(kStampFileAll, again) && again == value, "the stamp reads back");
  return 0;
}

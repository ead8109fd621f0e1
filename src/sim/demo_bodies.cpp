// The archive is written here rather than through libzip, which the station would then load
// at start for the demonstration satellite alone (with it libcrypto and libbz2, 1.5 MiB of the
// resident set). Writing our own fixed inputs needs only the record layout of PKWARE's
// APPNOTE: a local header and the data of each file, the central directory, its end record.
#include "sim/demo_bodies.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // zlib writes a gzip header and trailer
constexpr int kRawWindowBits = -15;       // deflate data alone, as a PKZIP file holds it
constexpr time_t kArchiveTime = 1796000000;

constexpr uint32_t kLocalHeaderMark = 0x04034B50;
constexpr uint32_t kCentralHeaderMark = 0x02014B50;
constexpr uint32_t kEndOfDirectoryMark = 0x06054B50;
constexpr uint16_t kVersion = 20;  // 2.0: deflate
constexpr uint16_t kDeflated = 8;

// Only for the demonstration's fixed inputs, so a failure is a programmer's error.
[[noreturn]] void PackingFailed() {
  std::abort();
}

std::string Deflate(const std::string& data, int windowBits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    PackingFailed();
  }
  std::string packed(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) PackingFailed();
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The archive's time as MS-DOS keeps it: time, then date, each 16 bits.
uint32_t DosTime(time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  const uint32_t time =
      static_cast<uint32_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2));
  const uint32_t date =
      static_cast<uint32_t>(((utc.tm_year - 80) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday);
  return time | (date << 16);
}

// What the local header and the central directory's entry of a file share, from the version
// needed to the name's length.
std::string CommonFields(const std::string& name, const std::string& content,
                         const std::string& packed) {
  std::string fields;
  Put(fields, kVersion, 2);
  Put(fields, 0, 2);  // flags
  Put(fields, kDeflated, 2);
  Put(fields, DosTime(kArchiveTime), 4);
  const auto* bytes = reinterpret_cast<const Bytef*>(content.data());
  Put(fields, static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(content.size()))), 4);
  Put(fields, static_cast<uint32_t>(packed.size()), 4);
  Put(fields, static_cast<uint32_t>(content.size()), 4);
  Put(fields, static_cast<uint32_t>(name.size()), 2);
  Put(fields, 0, 2);  // extra field's length
  return fields;
}

}  // namespace

std::string GzipBody(const std::string& data) {
  return Deflate(data, kGzipWindowBits);
}

std::string ZipBody(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string archive, directory;
  for (const auto& [name, content] : files) {
    const std::string packed = Deflate(content, kRawWindowBits);
    const std::string common = CommonFields(name, content, packed);
    Put(directory, kCentralHeaderMark, 4);
    Put(directory, kVersion, 2);  // made by
    directory += common;
    Put(directory, 0, 2);                                      // comment's length
    Put(directory, 0, 2);                                      // disk
    Put(directory, 0, 2);                                      // internal attributes
    Put(directory, 0, 4);                                      // external attributes
    Put(directory, static_cast<uint32_t>(archive.size()), 4);  // where the local header is
    directory += name;
    Put(archive, kLocalHeaderMark, 4);
    archive += common + name + packed;
  }
  const uint32_t directoryStart = static_cast<uint32_t>(archive.size());
  archive += directory;
  Put(archive, kEndOfDirectoryMark, 4);
  Put(archive, 0, 2);  // this disk
  Put(archive, 0, 2);  // the directory's disk
  Put(archive, static_cast<uint32_t>(files.size()), 2);
  Put(archive, static_cast<uint32_t>(files.size()), 2);
  Put(archive, static_cast<uint32_t>(directory.size()), 4);
  Put(archive, directoryStart, 4);
  Put(archive, 0, 2);  // comment's length
  return archive;
}

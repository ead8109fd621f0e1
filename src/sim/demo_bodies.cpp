#include "sim/demo_bodies.h"

#include <zip.h>
#include <zlib.h>

#include <cstdlib>

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // zlib writes a gzip header and trailer
constexpr time_t kArchiveTime = 1796000000;

// Only for the demonstration's fixed inputs, so a failure is a programmer's error.
[[noreturn]] void PackingFailed() {
  std::abort();
}

}  // namespace

std::string GzipBody(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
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

std::string ZipBody(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (archive == nullptr) PackingFailed();
  zip_source_keep(archive);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
  if (zip == nullptr) PackingFailed();
  for (const auto& [name, content] : files) {
    zip_source_t* member = zip_source_buffer(zip, content.data(), content.size(), 0);
    const zip_int64_t index =
        member == nullptr ? -1 : zip_file_add(zip, name.c_str(), member, ZIP_FL_ENC_UTF_8);
    if (index < 0 ||
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), kArchiveTime, 0) != 0) {
      PackingFailed();
    }
  }
  if (zip_close(zip) != 0) PackingFailed();
  zip_stat_t stat;
  if (zip_source_stat(archive, &stat) != 0 || zip_source_open(archive) != 0) PackingFailed();
  std::string bytes(stat.size, '\0');
  if (zip_source_read(archive, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
    PackingFailed();
  }
  zip_source_close(archive);
  zip_source_free(archive);
  zip_error_fini(&error);
  return bytes;
}

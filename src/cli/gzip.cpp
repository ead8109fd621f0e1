// gzip bodies through zlib: compressed for `compose --gzip`, unpacked for `show`. Several
// gzip members one after another unpack to their texts joined, as gzip itself does.
#include <zlib.h>

#include "cli/body_unpack.h"

namespace {

// 15 is zlib's largest window, 32 KiB. Inflating with this sum takes gzip data only; a bare zlib
// stream is reported as damaged.
constexpr int kGzipWindowBits = 15 + 16;  // a gzip wrapper, not zlib's own

}  // namespace

std::string GzipBytes(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return "";
  }
  // deflateBound gives room for the worst case, so one deflate call with Z_FINISH can complete the
  // stream; the string is then cut to what was written. An empty result means failure, since even
  // empty input makes a gzip header and trailer.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? out : "";
}

UnpackedBody GunzipBytes(std::string_view bytes) {
  UnpackedBody result;
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
    result.problem = "zlib could not be started";
    return result;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  char chunk[kUnpackChunk];
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    const int status = inflate(&stream, Z_NO_FLUSH);
    const size_t got = sizeof chunk - stream.avail_out;
    // Appended before the status is looked at, so bytes unpacked ahead of damage or an early end
    // are kept, with `unpacked` still false.
    if (!AppendUnpacked(result, {chunk, got}, "the gzip data")) break;
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) {
        result.unpacked = true;
        break;
      }
      // The reset leaves next_in and avail_in alone, so reading goes on right behind the finished
      // member. Whatever follows is taken as a further member, not passed over.
      inflateReset(&stream);  // another member follows
      continue;
    }
    if (status == Z_OK) continue;
    // No progress with no input left means that a member was cut short; empty input ends here too.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      result.problem = "the gzip data ends early";
    } else {
      result.problem = std::string("the gzip data is damaged") +
                       (stream.msg != nullptr ? std::string(" (") + stream.msg + ")" : "");
    }
    break;
  }
  inflateEnd(&stream);
  return result;
}

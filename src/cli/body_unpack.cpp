/*
 * Turns a stored file body into plain bytes by choosing an unpacker for its compression kind, and
 * keeps the size bound that unpackers working in chunks share.
 */
#include "cli/body_unpack.h"

#include "store/file_header.h"

bool AppendUnpacked(UnpackedBody& body, std::string_view chunk, const char* what) {
  // Exactly 64 MiB still fits. A chunk that would pass it is dropped whole, so `bytes` keeps what
  // the earlier chunks gave and the caller has to stop.
  if (body.bytes.size() + chunk.size() > kMaxUnpackedSize) {
    body.problem = std::string(what) + " unpacks to more than " +
                   std::to_string(kMaxUnpackedSize / (1024 * 1024)) + " MiB; stopped there";
    return false;
  }
  body.bytes += chunk;
  return true;
}

UnpackedBody UnpackBody(std::string_view body, uint8_t kind) {
  switch (kind) {
    case compression::kNone: {
      UnpackedBody plain;
      plain.unpacked = true;
      plain.bytes = std::string(body);
      return plain;
    }
    case compression::kGzip:
      return GunzipBytes(body);
    case compression::kPkzip:
      return UnzipArchive(body);
    case compression::kPkarc: {
      UnpackedBody arc;
      arc.problem = "the body is a PKARC archive, which cannot be unpacked here";
      return arc;
    }
    default: {
      UnpackedBody unknown;
      unknown.problem = "the body's compression type " + std::to_string(kind) + " is not known";
      return unknown;
    }
  }
}

// The body of a satellite file as its compression item says it is stored: gzip (zlib) and
// PKZIP archives (libzip) are unpacked, PKARC and unknown kinds are named as what cannot be.
// The bodies are outside data: what they unpack to is bounded, so a small body that claims
// gigabytes stops at the bound instead of taking the machine's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxUnpackedSize = 64 * 1024 * 1024;
constexpr size_t kUnpackChunk = 64 * 1024;  // what one step of zlib or libzip unpacks into

struct UnpackedBody {
  bool unpacked = false;  // `bytes` holds the whole unpacked body
  std::string bytes;      // as much as could be unpacked
  std::string problem;    // when not unpacked: why, in plain words
  // For a PKZIP archive: the names of the files in it.
  std::vector<std::string> names;
};

// `compression` is the value of item 0x19 (compression::kNone when the header has none).
UnpackedBody UnpackBody(std::string_view body, uint8_t compression);

// A gzip stream of `bytes` (zlib, best compression).
std::string GzipBytes(std::string_view bytes);
UnpackedBody GunzipBytes(std::string_view bytes);
UnpackedBody UnzipArchive(std::string_view bytes);

// For the unpackers: appends one chunk unless the body would pass kMaxUnpackedSize; then
// false, with the problem saying so of `what` ("the gzip data").
[[nodiscard]] bool AppendUnpacked(UnpackedBody& body, std::string_view chunk, const char* what);

/*
 * Moves whole files between disk and a byte string, putting the reason for a failure into `error`
 * as text. The reader checks kind and size before it loads any content. The writer leaves the
 * question of whether the file exists to the open call itself.
 */
#include "cli/user_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

bool ReadUserFile(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code code;
  // Follows symbolic links, so a link to a regular file is accepted.
  const fs::file_status status = fs::status(path, code);
  if (code) {
    error = "cannot read " + path + ": " + code.message();
    return false;
  }
  if (!fs::is_regular_file(status)) {
    error = path + " is not a file";
    return false;
  }
  const uintmax_t size = fs::file_size(path, code);
  // When file_size fails it returns the largest uintmax_t, so `code` is tested first, or the
  // failure would be reported as a huge file.
  if (!code && size > kMaxUserFileSize) {
    error = path + " is larger than any satellite file (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  // An empty file sets failbit on `content`, not on `in`, so it passes here and gives an empty
  // string.
  if (!in || in.bad()) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes = content.str();
  return true;
}

bool WriteNewUserFile(const std::string& path, const std::string& bytes, std::string& error) {
  // The "x" makes fopen fail with EEXIST on an existing path, so test and creation are one step
  // with no gap between them.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    error = errno == EEXIST ? path + " is already there; nothing written"
                            : "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports errors met while flushing buffered bytes.
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

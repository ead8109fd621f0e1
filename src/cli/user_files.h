// Files the user names on a command line (the FILE of compose and show, show's --body OUT).
// They may be anywhere, not only in the station folder, so they are read and written by their
// paths as given, not through the station folder's DOS names.
#pragma once

#include <cstdint>
#include <string>

// Satellite files, and messages for one, are far smaller; a larger file is not one and is
// not read into memory.
constexpr uintmax_t kMaxUserFileSize = 64 * 1024 * 1024;

// The whole file; false, with `error` in one line, when it is missing, not a regular file,
// larger than kMaxUserFileSize or cannot be read.
[[nodiscard]] bool ReadUserFile(const std::string& path, std::string& bytes, std::string& error);
// A new file: an existing one is never replaced.
[[nodiscard]] bool WriteNewUserFile(const std::string& path, const std::string& bytes,
                                    std::string& error);

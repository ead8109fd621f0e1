// A satellite file checked against its own PACSAT file header: the file size it gives, the
// header checksum and the body checksum. FTL0 carries no check value of its own, so this is
// what tells a received file from one that a lost or added byte on the serial line has
// shifted. A header without either checksum item is checked on what it does carry; one with
// only one of the two is not a sound header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/file_header.h"

enum class FileVerdict {
  kSound,      // everything the header lets us check holds
  kUndecided,  // a partial file that does not yet hold its whole header
  kWrong,      // the file is not the file its header describes
};

struct FileCheck {
  FileVerdict verdict = FileVerdict::kUndecided;
  std::string problem;  // for kWrong (and kUndecided): what, in plain words, one screen line
  DecodedHeader decoded;
};

// The first bytes of a file of `fileSize` bytes (`head` may hold fewer): the header, which
// must end at its body offset where it gives one, and once it is whole, its header checksum
// and that the file is not longer than the header says. The body is not looked at.
FileCheck CheckFileStart(std::string_view head, uint64_t fileSize);
// A complete file: all of the above, its size exactly as the header says, and the body's
// checksum.
FileCheck CheckWholeFile(std::string_view file);

/*
 * Scans the station folder into a map from file number to state, which callers then query by
 * number. Completed downloads are entered before the partial ones, and the second scan relies on
 * that order.
 */
#include "cli/held_files.h"

#include "shell/dos.h"
#include "store/transfer_files.h"

namespace {

// Each file matching `pattern` whose name gives a number, with that number.
template <typename Visit>
void ForEachNumbered(const char* pattern, Visit visit) {
  FileSearch search;
  std::string name;
  for (bool found = FindFirst(search, pattern, name); found; found = FindNext(search, name)) {
    bool error = false;
    const int32_t number = FileNumberFromName(NumberText::kFileName, name, error);
    if (!error) visit(number, name);
  }
}

}  // namespace

HeldFiles FindHeldFiles() {
  HeldFiles held;
  ForEachNumbered("*.DL", [&](int32_t number, const std::string&) {
    held[number] = {HeldState::kDownloaded, 0};
  });
  ForEachNumbered("*.PDL", [&](int32_t number, const std::string& name) {
    // An entry made by a ".DL" wins, whatever its ".PDL" holds. For a number not seen yet this
    // makes a kNone entry, which the assignment at the end of the visit replaces.
    HeldFile& file = held[number];
    if (file.state == HeldState::kDownloaded) return;
    uint64_t size = 0;
    ByteFile partial;
    if (OpenByteFileRead(partial, name) == kFileOk) {
      size = ByteFileSize(partial);
      (void)CloseByteFile(partial);
    }
    file = size > 0 ? HeldFile{HeldState::kPartial, size} : HeldFile{HeldState::kQueued, 0};
  });
  return held;
}

HeldFile HeldFileOf(const HeldFiles& held, int32_t number) {
  const auto found = held.find(number);
  return found == held.end() ? HeldFile{} : found->second;
}

const char* HeldStateName(HeldState state) {
  switch (state) {
    case HeldState::kNone:
      return "";
    case HeldState::kDownloaded:
      return "downloaded";
    case HeldState::kPartial:
      return "partial";
    case HeldState::kQueued:
      return "queued";
  }
  return "";
}

std::string FileNumberText(int32_t number) {
  // The cast makes numbers with the top bit set come out unsigned: 26 gives "1A" and -1 gives
  // "FFFFFFFF".
  return HexText(static_cast<uint32_t>(number), true);
}

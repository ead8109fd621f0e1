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
  ForEachNumbered("*.DL",
                  [&](int32_t number, const std::string&) { held[number].downloaded = true; });
  ForEachNumbered("*.PDL", [&](int32_t number, const std::string& name) {
    HeldFile& file = held[number];
    file.partial = true;
    ByteFile partial;
    if (OpenByteFileRead(partial, name) == kFileOk) {
      file.partialSize = ByteFileSize(partial);
      (void)CloseByteFile(partial);
    }
  });
  return held;
}

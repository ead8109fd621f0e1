#include "store/station_files.h"

#include "screen/text.h"
#include "shell/read_settings.h"
#include "store/stamps.h"

namespace {

const char* const kStationNames[] = {kSettingsFileName, kStampFileAll, kStampFilePersonal,
                                     kStampFileBulletin};

// Whatever the name before them: the satellite's callsign or a file number.
const char* const kStationExtensions[] = {"DIR", "TMP", "BAK", "BAD", "PDL", "DL",
                                          "XDL", "OUT", "PUL", "UL",  "XUL"};

// The numbered names older backups (".B01" to ".B99") and the bytes of failed downloads
// (".D01" to ".D99") move to.
bool NumberedExtension(const std::string& extension) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return extension.size() == 3 && (extension[0] == 'B' || extension[0] == 'D') &&
         digit(extension[1]) && digit(extension[2]);
}

}  // namespace

bool IsStationFile(const std::string& name) {
  std::string upper = UpperCase(name);
  for (const char* station : kStationNames) {
    if (upper == station) return true;
  }
  size_t point = upper.rfind('.');
  if (point == std::string::npos) return false;
  std::string extension = upper.substr(point + 1);
  for (const char* station : kStationExtensions) {
    if (extension == station) return true;
  }
  return NumberedExtension(extension);
}

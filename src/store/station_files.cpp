#include "store/station_files.h"

#include "screen/text.h"
#include "shell/read_settings.h"
#include "store/stamps.h"

namespace {

const char* const kStationNames[] = {kSettingsFileName, kStampFileAll, kStampFilePersonal,
                                     kStampFileBulletin};

// Whatever the name before them: the satellite's callsign or a file number.
const char* const kStationExtensions[] = {"DIR", "TMP", "BAK", "PDL", "DL",
                                          "XDL", "OUT", "PUL", "UL",  "XUL"};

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
  return false;
}

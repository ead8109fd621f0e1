#include "cli/station_settings.h"

#include "shell/read_settings.h"

bool ReadStationSettings(std::string& error) {
  if (ReadSettings()) return true;
  error = std::string(kSettingsFileName) + " not found: run it in the station folder";
  return false;
}

/*
 * Reads the settings and words the errors that subcommands print when the station folder lacks
 * ORBLINK.CNF or a file operation in it fails.
 */
#include "cli/station_folder.h"

#include "shell/dos.h"
#include "shell/read_settings.h"

bool ReadStationSettings(std::string& error) {
  if (ReadSettings()) return true;
  error = std::string(kSettingsFileName) + " not found: run it in the station folder";
  return false;
}

std::string FolderFailure(const std::string& failed, int result) {
  const std::string& reason = LastFileFailure();
  return failed + " (" + (reason.empty() ? "DOS error " + std::to_string(result) : reason) + ")";
}

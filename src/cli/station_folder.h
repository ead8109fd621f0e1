// The station folder as the subcommands meet it: ORBLINK.CNF, which says a folder is one, and
// the words for a file of it that could not be made or written.
#pragma once

#include <string>

// Reads ORBLINK.CNF of the current folder, the station folder, into gSettings; false, with
// `error` saying so in one line, when it is not there.
[[nodiscard]] bool ReadStationSettings(std::string& error);

// "`failed` (REASON)" for a station-folder operation that ended in `result`: the system's
// reason for the last failure with the file's name ("1A2B.PDL: No space left on device"), or
// the DOS result code when the system gave none. Taken before any later file operation,
// which forgets the reason.
std::string FolderFailure(const std::string& failed, int result);

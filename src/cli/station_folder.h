// ORBLINK.CNF as the subcommands read it: the one place that says where a subcommand runs.
#pragma once

#include <string>

// Reads ORBLINK.CNF of the current folder, the station folder, into gSettings; false, with
// `error` saying so in one line, when it is not there.
[[nodiscard]] bool ReadStationSettings(std::string& error);

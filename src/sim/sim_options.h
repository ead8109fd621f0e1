// The SIM device's options, for anyone to try the simulator's faults and speeds from the real
// program: position 10 of ORBLINK.CNF as "SIM:name=value,name=value,...". The table of options
// and what each sets lives in sim_options.cpp; README.md lists them.
#pragma once

#include <string>

#include "sim/sim_config.h"

// Applies every option of `options` (the text after "SIM:") to `config`, in order; an option
// given twice adds a second fault of its kind. False, with `problem` naming the first option
// that is unknown or has a bad value, and `config` then only partly changed.
[[nodiscard]] bool ApplySimOptions(const std::string& options, SimConfig& config,
                                   std::string& problem);

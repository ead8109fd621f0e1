// The SIM serial device of the program: the demonstration satellite (demo_config.h) in real
// time (realtime_device.h), its clock set from the host's clock, with the faults and speeds of
// its options (sim_options.h).
#pragma once

#include <memory>
#include <string>

#include "platform/serial_device.h"

// Null, with `problem`, when an option is unknown or bad.
std::unique_ptr<SerialDevice> MakeStationSimulator(const std::string& stationCallsign,
                                                   const std::string& satelliteCallsign,
                                                   const std::string& options,
                                                   std::string& problem);

// The SIM serial device of the program: the demonstration satellite (demo_config.h) in real
// time (realtime_device.h), its clock set from the host's clock.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_device.h"

std::unique_ptr<SerialDevice> MakeStationSimulator(const std::string& stationCallsign,
                                                   const std::string& satelliteCallsign);

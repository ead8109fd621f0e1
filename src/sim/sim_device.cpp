/*
 * Builds the demonstration configuration around the host's clock in whole seconds, lets the
 * options change it and makes the device from the result.
 */
#include "sim/sim_device.h"

#include <chrono>

#include "sim/demo_config.h"
#include "sim/realtime_device.h"
#include "sim/sim_options.h"

std::unique_ptr<SerialDevice> MakeStationSimulator(const std::string& stationCallsign,
                                                   const std::string& satelliteCallsign,
                                                   const std::string& options,
                                                   std::string& problem) {
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  SimConfig config = DemoSimConfig(stationCallsign, satelliteCallsign, now);
  // Comes after the demonstration values so that the options win. A failure discards the
  // configuration, which may be partly changed.
  if (!ApplySimOptions(options, config, problem)) return nullptr;
  return MakeRealTimeSimDevice(config);
}

#include "sim/sim_device.h"

#include <chrono>

#include "sim/demo_config.h"
#include "sim/realtime_device.h"

std::unique_ptr<SerialDevice> MakeStationSimulator(const std::string& stationCallsign,
                                                   const std::string& satelliteCallsign) {
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  return MakeRealTimeSimDevice(DemoSimConfig(stationCallsign, satelliteCallsign, now));
}

#include "serial/serial_device_choice.h"

#include <algorithm>
#include <memory>

#include "platform/linux/linux_platform.h"
#include "screen/text.h"
#include "shell/settings.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_options.h"

namespace {

std::unique_ptr<SerialDevice> gChosenDevice;

const struct {
  uint16_t address;
  const char* path;
} kPortDevices[] = {
    {0x3F8, "/dev/ttyS0"},
    {0x2F8, "/dev/ttyS1"},
    {0x3E8, "/dev/ttyS2"},
    {0x2E8, "/dev/ttyS3"},
};

bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port > 0 && port <= 65535;
}

}  // namespace

DeviceChoice ChooseDevice(const std::string& serialDevice, uint16_t portAddress) {
  DeviceChoice choice;
  const std::string kScheme = "rfc2217://";
  if (!serialDevice.empty() && serialDevice[0] == '/') {
    choice.kind = DeviceKind::kTty;
    choice.path = serialDevice;
    choice.name = serialDevice;
    return choice;
  }
  const std::string kSimulator = "SIM";
  if (UpperCase(serialDevice) == kSimulator ||
      UpperCase(serialDevice.substr(0, kSimulator.size() + 1)) == kSimulator + ":") {
    choice.options = serialDevice.substr(std::min(serialDevice.size(), kSimulator.size() + 1));
    SimConfig checked;
    choice.kind = ApplySimOptions(choice.options, checked, choice.problem) ? DeviceKind::kSimulator
                                                                           : DeviceKind::kNone;
    choice.name = serialDevice;
    return choice;
  }
  if (LowerCase(serialDevice.substr(0, kScheme.size())) == kScheme) {
    std::string rest = serialDevice.substr(kScheme.size());
    size_t colon = rest.rfind(':');
    int port = 0;
    if (colon != std::string::npos && colon > 0 && ParsePort(rest.substr(colon + 1), port)) {
      choice.kind = DeviceKind::kRfc2217;
      choice.host = rest.substr(0, colon);
      choice.port = port;
    }
    choice.name = serialDevice;
    return choice;
  }
  choice.byPortAddress = true;
  for (const auto& entry : kPortDevices) {
    if (entry.address == portAddress) {
      choice.kind = DeviceKind::kTty;
      choice.path = entry.path;
      choice.name = entry.path;
      return choice;
    }
  }
  choice.name = "port address $" + HexText(portAddress, true);
  return choice;
}

SerialDevice* ChooseSerialDevice(std::string& name, std::string& reason) {
  DeviceChoice choice = ChooseDevice(gSettings.serialDevice, gSettings.portAddress);
  name = choice.name;
  switch (choice.kind) {
    case DeviceKind::kTty:
      gChosenDevice = MakeTtyDevice(choice.path);
      break;
    case DeviceKind::kRfc2217:
      gChosenDevice = MakeRfc2217Device(choice.host, choice.port);
      break;
    case DeviceKind::kSimulator:
      gChosenDevice = MakeStationSimulator(gSettings.myCallsign, gSettings.satelliteCallsign,
                                           choice.options, reason);
      break;
    case DeviceKind::kNone:
      if (!choice.problem.empty()) {
        reason = choice.problem;
      } else {
        reason = choice.name == gSettings.serialDevice ? "not of the form rfc2217://HOST:PORT"
                                                       : "no serial port at this address";
      }
      gChosenDevice.reset();
      break;
  }
  return gChosenDevice.get();
}

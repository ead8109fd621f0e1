/*
 * Turns the configured device text into a DeviceChoice and then into a live device. ChooseDevice
 * tries the forms in a fixed order: tty path, simulator, scheme, and last the port address, which
 * decides only when the text fits none of the others. ChooseSerialDevice builds what was chosen
 * and keeps ownership in gChosenDevice, so callers hold a plain pointer.
 */
#include "serial/serial_device_choice.h"

#include <algorithm>
#include <memory>

#include "platform/linux/linux_platform.h"
#include "screen/text.h"
#include "shell/settings.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_options.h"
#include "softtnc/agw_device.h"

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

// The device forms NAME://HOST:PORT.
const struct {
  const char* scheme;
  DeviceKind kind;
} kSchemes[] = {
    {"rfc2217", DeviceKind::kRfc2217},
    {"agw", DeviceKind::kAgw},
};

bool ParsePort(const std::string& text, int& port) {
  // Five digits bound the value at 99999, so the int cannot overflow before the range test. A
  // false return can leave a partial number in `port`.
  if (text.empty() || text.size() > 5) return false;
  port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port > 0 && port <= 65535;
}

// A value that names a scheme: "x://..." for any x, or a known scheme's name then ":".
bool SchemeForm(const std::string& value, std::string& scheme, std::string& rest) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  scheme = LowerCase(value.substr(0, colon));
  const bool slashes = value.compare(colon, 3, "://") == 0;
  rest = value.substr(colon + (slashes ? 3 : 1));
  if (slashes) return true;
  for (const auto& entry : kSchemes) {
    if (scheme == entry.scheme) {
      // An empty scheme matches no entry of kSchemes, so ChooseDevice keeps its general reason and
      // the kind stays kNone.
      scheme.clear();  // the known name without "//": a form of its own, not known
      return true;
    }
  }
  return false;
}

}  // namespace

DeviceChoice ChooseDevice(const std::string& serialDevice, uint16_t portAddress) {
  DeviceChoice choice;
  if (!serialDevice.empty() && serialDevice[0] == '/') {
    choice.kind = DeviceKind::kTty;
    choice.path = serialDevice;
    choice.name = serialDevice;
    return choice;
  }
  const std::string kSimulator = "SIM";
  // Comparing four characters with the colon included keeps a longer word such as "SIMPLE" from
  // counting as the simulator.
  if (UpperCase(serialDevice) == kSimulator ||
      UpperCase(serialDevice.substr(0, kSimulator.size() + 1)) == kSimulator + ":") {
    // For plain "SIM" the minimum is 3, the end of the text, which gives empty options; substr
    // from 4 would throw.
    choice.options = serialDevice.substr(std::min(serialDevice.size(), kSimulator.size() + 1));
    // Options it cannot take leave the simulator chosen, with the reason it cannot be made.
    SimConfig checked;
    (void)ApplySimOptions(choice.options, checked, choice.reason);
    choice.kind = DeviceKind::kSimulator;
    choice.name = serialDevice;
    return choice;
  }
  std::string scheme;
  std::string rest;
  if (SchemeForm(serialDevice, scheme, rest)) {
    choice.name = serialDevice;
    choice.reason = "not a device form this program knows (rfc2217://HOST:PORT, agw://HOST:PORT)";
    for (const auto& entry : kSchemes) {
      if (scheme != entry.scheme) continue;
      // The last colon separates the port, so a host may contain colons itself: "::1:8000" splits
      // into "::1" and 8000. A colon at position 0 means an empty host and is refused.
      const size_t colon = rest.rfind(':');
      int port = 0;
      if (colon != std::string::npos && colon > 0 && ParsePort(rest.substr(colon + 1), port)) {
        choice.kind = entry.kind;
        choice.host = rest.substr(0, colon);
        choice.port = port;
        choice.reason.clear();
      } else {
        choice.reason = std::string("not of the form ") + entry.scheme + "://HOST:PORT";
      }
    }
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
  choice.reason = "no serial port at this address";
  return choice;
}

// Assigning gChosenDevice destroys the device of an earlier call, so a pointer returned before is
// then no longer valid. PortPresent calls this only while gPlatform.serial is null.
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
    case DeviceKind::kAgw:
      gChosenDevice = MakeAgwDevice(choice.host, choice.port, UpperCase(gSettings.myCallsign));
      break;
    case DeviceKind::kSimulator:
      gChosenDevice = MakeStationSimulator(gSettings.myCallsign, gSettings.satelliteCallsign,
                                           choice.options, reason);
      break;
    case DeviceKind::kNone:
      reason = choice.reason;
      gChosenDevice.reset();
      break;
  }
  return gChosenDevice.get();
}

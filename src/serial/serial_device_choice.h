// Which serial device the configuration names (position 10), or the one the port address
// stands for.
#pragma once

#include <string>

#include "platform/serial_device.h"

enum class DeviceKind { kTty, kSimulator, kRfc2217, kAgw, kNone };

struct DeviceChoice {
  DeviceKind kind = DeviceKind::kNone;
  std::string path;  // tty path
  std::string host;  // rfc2217, agw
  int port = 0;
  std::string options;         // simulator: the text after "SIM:"
  std::string name;            // for messages
  bool byPortAddress = false;  // the value names no device: the port address chose
  std::string reason;          // why there is no device (kNone), or a SIM option it cannot take
};

// A value beginning with "/" is a tty path, "SIM" in any letter case the simulator (or
// "SIM:" and its options, sim_options.h), "rfc2217://HOST:PORT" a network TNC, "agw://HOST:PORT"
// Dire Wolf. Any other "x://" value, or a scheme's name followed by ":" alone, is a form this
// program does not know: no device (the program ends with the fatal error), never the port address.
// Anything else leaves the port address in charge: 0x3F8 /dev/ttyS0, 0x2F8 /dev/ttyS1, 0x3E8
// /dev/ttyS2, 0x2E8 /dev/ttyS3.
DeviceChoice ChooseDevice(const std::string& serialDevice, uint16_t portAddress);

// Makes the device the settings name. Null, with `reason`, when there is none. The device
// lives until the program ends.
SerialDevice* ChooseSerialDevice(std::string& name, std::string& reason);

/*
 * Checks how a configured device text and a port address are turned into the device to open. A
 * table feeds both to ChooseDevice and compares the kind, path, host and TCP port of the result,
 * along with its display name and failure reason. The text decides where it has a recognised or
 * device-like form; otherwise the port address picks one of four serial devices.
 */
#include <gtest/gtest.h>

#include "serial/serial_device_choice.h"

namespace {

// Matching ignores letter case, but SIM must stand alone or be followed by a colon: "SIMULATOR"
// falls through to the port address, and 0x2F8 gives /dev/ttyS1. With an address outside the four
// known ones, such as 0x300, the choice is kNone and still marked as made by address.
TEST(DeviceChoice, NameOrPortAddress) {
  const struct {
    const char* value;
    uint16_t port;
    DeviceKind kind;
    const char* path;
    const char* host;
    int tcpPort;
    bool byPortAddress;
  } cases[] = {
      {"/dev/ttyUSB0", 0x3F8, DeviceKind::kTty, "/dev/ttyUSB0", "", 0, false},
      {"SIM", 0, DeviceKind::kSimulator, "", "", 0, false},
      {"sim", 0, DeviceKind::kSimulator, "", "", 0, false},
      {"SIM:seed=7,noise=1e-4", 0, DeviceKind::kSimulator, "", "", 0, false},
      {"SIMULATOR", 0x2F8, DeviceKind::kTty, "/dev/ttyS1", "", 0, true},
      {"rfc2217://tnc.local:4001", 0, DeviceKind::kRfc2217, "", "tnc.local", 4001, false},
      {"RFC2217://[::1]:23", 0, DeviceKind::kRfc2217, "", "[::1]", 23, false},
      {"rfc2217://tnc", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"rfc2217://tnc:99999", 0, DeviceKind::kNone, "", "", 0, false},
      {"agw://localhost:8000", 0x3F8, DeviceKind::kAgw, "", "localhost", 8000, false},
      {"AGW://127.0.0.1:8010", 0, DeviceKind::kAgw, "", "127.0.0.1", 8010, false},
      // Forms the program does not know: never the port address's /dev/ttyS0.
      {"agw://localhost", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"agw://:8000", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"agw:localhost:8000", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"agwpe://localhost:8000", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"rfc2271://tnc:4001", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"tcp://tnc:4001", 0x3F8, DeviceKind::kNone, "", "", 0, false},
      {"", 0x3F8, DeviceKind::kTty, "/dev/ttyS0", "", 0, true},
      {"COM2", 0x2F8, DeviceKind::kTty, "/dev/ttyS1", "", 0, true},
      {"", 0x3E8, DeviceKind::kTty, "/dev/ttyS2", "", 0, true},
      {"", 0x2E8, DeviceKind::kTty, "/dev/ttyS3", "", 0, true},
      {"", 0x300, DeviceKind::kNone, "", "", 0, true},
  };
  for (const auto& c : cases) {
    DeviceChoice choice = ChooseDevice(c.value, c.port);
    EXPECT_EQ(choice.kind, c.kind) << c.value;
    EXPECT_EQ(choice.path, c.path) << c.value;
    EXPECT_EQ(choice.host, c.host) << c.value;
    EXPECT_EQ(choice.port, c.tcpPort) << c.value;
    EXPECT_EQ(choice.byPortAddress, c.byPortAddress) << c.value;
    EXPECT_FALSE(choice.name.empty()) << c.value;
    // In the table a reason is given exactly when nothing could be chosen.
    EXPECT_EQ(choice.reason.empty(), c.kind != DeviceKind::kNone) << c.value;
    // A device form that is not known is named by the message, whatever the port address.
    if (c.kind == DeviceKind::kNone && !c.byPortAddress) {
      EXPECT_EQ(choice.name, c.value);
    }
  }
  // The options are what follows "SIM:", passed on unparsed in the result.
  EXPECT_EQ(ChooseDevice("SIM:seed=7,noise=1e-4", 0).options, "seed=7,noise=1e-4");
  // An option the simulator cannot take: still the simulator, never the port address.
  const DeviceChoice misspelt = ChooseDevice("sim:noize=1", 0x3F8);
  EXPECT_EQ(misspelt.kind, DeviceKind::kSimulator);
  EXPECT_FALSE(misspelt.byPortAddress);
  // Here a reason comes with a usable kind, so callers cannot take a non-empty reason to mean that
  // no device was chosen.
  EXPECT_EQ(misspelt.reason, "Unknown SIM option \"noize=1\"");
  EXPECT_EQ(ChooseDevice("SIM", 0).reason, "");
}

}  // namespace

// ORBLINK.CNF as a user may write it, read by the settings reader and checked as at start-up,
// and its start-up section sent to the TNC:
// - settings that pass the check are usable: data bits, stop bits and a speed with a divisor;
// - the satellite's callsign is at most 20 characters, upper case;
// - what goes to the TNC is lines of the file (at most 80 characters of each), each ended by a
//   carriage return, and never a line feed;
// - the simulator's options, where the device names it, are either refused with a reason or
//   taken whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_station.h"
#include "serial/serial_device_choice.h"
#include "shell/command_section.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "sim/sim_options.h"

namespace {

// The file's lines as the section sender reads them: up to a line feed, one carriage return
// before it dropped, at most 80 characters kept.
std::vector<std::string> SectionLines(const std::string& file) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, 80));
    at = end + 1;
  }
  return lines;
}

// Whether `sent` is a run of the file's lines, each followed by a carriage return.
bool RunOfLines(const std::string& sent, const std::vector<std::string>& lines) {
  std::vector<bool> reachable(sent.size() + 1, false);
  reachable[0] = true;
  for (size_t at = 0; at < sent.size(); ++at) {
    if (!reachable[at]) continue;
    for (const std::string& line : lines) {
      if (sent.compare(at, line.size() + 1, line + "\r") == 0)
        reachable[at + line.size() + 1] = true;
    }
  }
  return reachable[sent.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzStation();
  const std::string file(reinterpret_cast<const char*>(data), size);
  WriteFuzzFile("ORBLINK.CNF", file);
  FUZZ_CHECK(ReadSettings(), "the file is there");
  const ShortString problem = CheckSettings();
  FUZZ_CHECK(problem.size() <= 46, "a fatal message too long for its box: " + problem);
  if (problem.empty()) {
    const uint32_t baud = gSettings.baudRate;
    FUZZ_CHECK(baud != 0 && (115200 + baud / 2) / baud >= 1 && (115200 + baud / 2) / baud <= 32767,
               "a speed without a divisor passed");
    FUZZ_CHECK(gSettings.dataBits >= 5 && gSettings.dataBits <= 8, "data bits passed");
    FUZZ_CHECK(gSettings.stopBits >= 1 && gSettings.stopBits <= 2, "stop bits passed");
  }
  const ShortString& satellite = gSettings.satelliteCallsign;
  FUZZ_CHECK(!satellite.empty() && satellite.size() <= 20,
             "the satellite's callsign: " + satellite);
  for (char c : satellite) FUZZ_CHECK(c < 'a' || c > 'z', "a lower-case satellite callsign");

  const DeviceChoice device = ChooseDevice(gSettings.serialDevice, gSettings.portAddress);
  if (device.kind == DeviceKind::kSimulator) {
    SimConfig config;
    std::string reason;
    FUZZ_CHECK(ApplySimOptions(device.options, config, reason) == device.reason.empty(),
               "the SIM options judged twice differently");
  }

  FakeSerialDevice& serial = FuzzSerial();
  serial.log.clear();
  SendCommandSection("*** TOP_CMD_START");
  std::string sent = serial.Transmitted();
  // Entering command mode sends Ctrl-C before the commands.
  if (!sent.empty() && sent[0] == '\x03') sent.erase(0, 1);
  FUZZ_CHECK(sent.find('\n') == std::string::npos, "a line feed went to the TNC");
  FUZZ_CHECK(RunOfLines(sent, SectionLines(file)), "a command that is no line of the file");
  return 0;
}

/*
 * Runs the serial driver against a real device by installing it and a real clock in gPlatform,
 * then opening the port. The constructor resets program state before filling in the settings, and
 * the destructor closes the port while device and clock are still installed. Tests then wait in
 * real time and collect bytes with their carrier.
 */
#include "support/real_driver.h"

#include <chrono>
#include <thread>

#include "platform/linux/linux_platform.h"
#include "platform/platform.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"

RealDriver::RealDriver(SerialDevice& device, char flow) : clock_(MakeRealClock()) {
  ResetProgramState();
  gPlatform = Platform{};
  gPlatform.clock = clock_.get();
  gPlatform.serial = &device;
  gSettings.baudRate = 9600;
  gSettings.dataBits = 8;
  gSettings.stopBits = 1;
  gSettings.parity = 'N';
  gSettings.flowControl = flow;
  if (PortPresent()) OpenPort();
}

RealDriver::~RealDriver() {
  ClosePort();
  ResetProgramState();
  gPlatform = Platform{};
}

bool RealDriver::WaitUntil(const std::function<bool()>& done) {
  // The steady clock keeps the limit independent of wall clock changes.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool RealDriver::ReadWhenHolding(int count, std::string& bytes, std::string& carrier) {
  if (!WaitUntil([count] { return ReceivedCount() >= count; })) return false;
  // As the main loop routes a byte: by the carrier it read just before taking it.
  while (ByteAvailable()) {
    carrier += CarrierDetect(true) ? '1' : '0';
    bytes += static_cast<char>(ReadByte());
  }
  return true;
}

std::string CarrierPattern(std::initializer_list<std::pair<bool, std::string>> parts) {
  std::string pattern;
  // For example, {false, "ab"} followed by {true, "c"} gives "001".
  for (const auto& [on, text] : parts) pattern += std::string(text.size(), on ? '1' : '0');
  return pattern;
}

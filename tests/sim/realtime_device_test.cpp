// The real-time SIM device: its own thread, bytes through the handler, and a handler that
// transmits (the station's driver sends XOFF from its receive handler) without a deadlock.
// Real time, so it waits for results with a generous limit and asserts no timings.
#include "sim/realtime_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/serial_device.h"

namespace {

std::mutex gMutex;
std::string gReceived;
SerialDevice* gDevice = nullptr;
bool gSendXoff = false;

bool Handler(uint8_t byte) {
  bool xoff = false;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gReceived += static_cast<char>(byte);
    xoff = gSendXoff;
    gSendXoff = false;
  }
  // The station's driver holds its receive lock here and transmits.
  if (xoff) gDevice->Transmit(0x13);
  return true;
}

bool WaitFor(const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard<std::mutex> lock(gMutex);
      if (gReceived.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(RealTimeSimDevice, PromptXoffFromTheHandlerAndXon) {
  SimConfig config;
  std::unique_ptr<SerialDevice> device = MakeRealTimeSimDevice(config);
  gDevice = device.get();
  gReceived.clear();
  std::string reason;
  ASSERT_TRUE(device->Open(reason));
  device->SetLine(12, 0x03);
  device->SetModemControl(kMcrDtr | kMcrRts | kMcrOut2);
  device->StartReceiving({&Handler, nullptr});
  EXPECT_TRUE(device->ModemStatus() & kMsrCts);
  EXPECT_FALSE(device->ModemStatus() & kMsrDcd);

  device->Transmit(0x03);
  ASSERT_TRUE(WaitFor("\rcmd:"));

  {
    std::lock_guard<std::mutex> lock(gMutex);
    gSendXoff = true;  // on the first byte of the answer
  }
  for (char c : std::string("mon on\r")) device->Transmit(static_cast<uint8_t>(c));
  ASSERT_TRUE(WaitFor("\rcmd:m"));
  device->Transmit(0x11);
  EXPECT_TRUE(WaitFor("\rcmd:mon on\rMONITOR was OFF\rcmd:"));
  device->Close();
  gDevice = nullptr;
}

}  // namespace

// The real-time SIM device: its own thread, bytes through the handler, a handler that
// transmits (the station's driver sends XOFF from its receive handler) without a deadlock, and
// carrier changes in their place among the bytes.
// Real time, so it waits for results with a generous limit and asserts no timings.
#include "sim/realtime_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/serial_device.h"
#include "serial/serial_port.h"
#include "support/real_driver.h"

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

namespace {

// The TNC raises the carrier the moment its connect text is out and loses the link right after
// the login's last byte: read from the ring as the main loop does, the text comes without the
// carrier, the login with it, and the TNC's notice without it again.
TEST(RealTimeSimDriver, ModemLineChangesKeepTheirPlaceInTheStream) {
  SimConfig config;
  config.echo = false;
  config.connectDelayMs = 20;
  config.loginDelayMs = 20;
  config.carrierAfterMessageMs = 0;
  config.linkLostNoticeMs = 20;
  config.faults.carrierLoss = {{1, 7}};
  std::unique_ptr<SerialDevice> device = MakeRealTimeSimDevice(config);
  RealDriver driver(*device);
  WriteText("conmode trans\r");
  WriteText("connect PACSAT-12\r");
  // The whole exchange is in the ring once nothing more comes for a while.
  int held = -1;
  ASSERT_TRUE(RealDriver::WaitUntil([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool quiet = ReceivedCount() == held && held > 0;
    held = ReceivedCount();
    return quiet;
  }));
  std::string bytes, carrier;
  ASSERT_TRUE(driver.ReadWhenHolding(held, bytes, carrier));
  const std::string text = "*** CONNECTED to PACSAT-12\r";
  const size_t loginAt = bytes.find(text) + text.size();
  ASSERT_NE(bytes.find(text), std::string::npos) << bytes;
  ASSERT_GT(bytes.size(), loginAt + 7);
  EXPECT_EQ(bytes.substr(loginAt, 2), std::string("\x05\x02", 2)) << "the login response";
  EXPECT_EQ(carrier, CarrierPattern({{false, bytes.substr(0, loginAt)},
                                     {true, bytes.substr(loginAt, 7)},
                                     {false, bytes.substr(loginAt + 7)}}));
  EXPECT_NE(bytes.find("*** DISCONNECTED", loginAt), std::string::npos) << bytes;
}

}  // namespace

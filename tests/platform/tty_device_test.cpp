// The tty device against a pseudo-terminal: the test holds the master side, the device opens
// the slave side by its path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/linux/linux_platform.h"
#include "receiver.h"
#include "serial/serial_port.h"
#include "support/real_driver.h"

namespace {

struct Pty {
  int master = -1;
  int slave = -1;
  std::string path;
  Pty() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    // The test keeps the slave open too, so that the line stays up between device opens.
  }
  ~Pty() {
    CloseMaster();
    if (slave >= 0) close(slave);
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads `count` bytes from the master, waiting for them (with a guard of some seconds).
  std::string Read(size_t count) const {
    std::string got;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < count && std::chrono::steady_clock::now() < give_up) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[256];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
};

// Takes notices until one comes (with a guard of some seconds).
std::string WaitForNotice(SerialDevice& device) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    std::string notice = device.TakeNotice();
    if (!notice.empty()) return notice;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

class TtyDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.path.empty());
    gReceiver.Reset();
    device = MakeTtyDevice(pty.path);
    std::string reason;
    ASSERT_TRUE(device->Open(reason)) << reason;
    device->StartReceiving(kTestHandlers);
  }
  Pty pty;
  std::unique_ptr<SerialDevice> device;
};

TEST_F(TtyDeviceTest, BytesGoBothWaysUnchanged) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  pty.Write(all);
  ASSERT_TRUE(gReceiver.WaitForBytes(all.size()));
  EXPECT_EQ(gReceiver.Bytes(), all);

  for (char c : all) device->Transmit(static_cast<uint8_t>(c));
  EXPECT_EQ(pty.Read(all.size()), all);
  EXPECT_TRUE(device->TransmitterReady());
}

TEST_F(TtyDeviceTest, RefusedBytesAreOfferedAgainInOrder) {
  std::string sent;
  for (int i = 0; i < 3000; ++i) sent += static_cast<char>(i % 251);
  {
    std::lock_guard<std::mutex> lock(gReceiver.mutex);
    gReceiver.refusals = 25;
  }
  pty.Write(sent.substr(0, 1000));
  ASSERT_TRUE(gReceiver.WaitForBytes(500));
  {
    std::lock_guard<std::mutex> lock(gReceiver.mutex);
    gReceiver.refusals = 10;  // full again in the middle of the stream
  }
  pty.Write(sent.substr(1000));
  ASSERT_TRUE(gReceiver.WaitForBytes(sent.size()));
  EXPECT_EQ(gReceiver.Bytes(), sent);
  EXPECT_EQ(gReceiver.offersRefused, 35);
}

TEST_F(TtyDeviceTest, PseudoTerminalHasNoCarrierButClearToSend) {
  EXPECT_EQ(device->ModemStatus(), kMsrCts);
  device->SetModemControl(kMcrDtr | kMcrRts | kMcrOut2);  // no modem lines: nothing happens
  device->SetBreak(true);
  device->SetBreak(false);
  EXPECT_EQ(device->ModemStatus(), kMsrCts);
}

TEST_F(TtyDeviceTest, RefusedLineSettingsAreReportedOnce) {
  device->SetLine(12, 0x03);  // 9600 8N1: taken as it is
  EXPECT_EQ(device->TakeNotice(), "");
  device->SetLine(12, 0x1A);  // 7 data bits, even parity
  std::string notice = device->TakeNotice();
  EXPECT_NE(notice.find("7 data bits"), std::string::npos) << notice;
  EXPECT_NE(notice.find("even parity"), std::string::npos) << notice;
  EXPECT_NE(notice.find("8 data bits, no parity"), std::string::npos) << notice;
  device->SetLine(12, 0x1A);
  EXPECT_EQ(device->TakeNotice(), "");
  // The line still works as the device allows.
  pty.Write("ok");
  ASSERT_TRUE(gReceiver.WaitForBytes(2));
  EXPECT_EQ(gReceiver.Bytes(), "ok");
}

TEST_F(TtyDeviceTest, AnyLineSpeedIsSet) {
  device->SetLine(7, 0x03);  // 16457 bit/s: no standard speed
  EXPECT_EQ(device->TakeNotice(), "");
  termios settings;
  ASSERT_EQ(tcgetattr(pty.slave, &settings), 0);
  EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
  EXPECT_NE(settings.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(settings.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST_F(TtyDeviceTest, SecondUserIsTurnedAway) {
  auto other = MakeTtyDevice(pty.path);
  std::string reason;
  EXPECT_FALSE(other->Open(reason));
  EXPECT_EQ(reason, "In use by another program");
  device->Close();
  EXPECT_TRUE(other->Open(reason)) << reason;
}

TEST(TtyDevice, OpenFailsWithAReason) {
  std::string reason;
  EXPECT_FALSE(MakeTtyDevice("/nonexistent/ttyUSB9")->Open(reason));
  EXPECT_EQ(reason, "No such file or directory");

  char path[] = "/tmp/orblink-tty-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  reason.clear();
  EXPECT_FALSE(MakeTtyDevice(path)->Open(reason));
  EXPECT_EQ(reason, "Not a terminal line");
  unlink(path);
}

// A USB adapter pulled out and put back, played with a symlink that first names one
// pseudo-terminal and later another.
TEST(TtyDevice, VanishedDeviceIsReportedAndReopened) {
  char folder[] = "/tmp/orblink-tty-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string link = std::string(folder) + "/ttyUSB0";
  gReceiver.Reset();
  auto first = std::make_unique<Pty>();
  ASSERT_EQ(symlink(first->path.c_str(), link.c_str()), 0);
  auto device = MakeTtyDevice(link);
  std::string reason;
  ASSERT_TRUE(device->Open(reason)) << reason;
  device->StartReceiving(kTestHandlers);
  first->Write("a");
  ASSERT_TRUE(gReceiver.WaitForBytes(1));

  close(first->slave);
  first->slave = -1;
  first->CloseMaster();
  std::string lost = WaitForNotice(*device);
  EXPECT_NE(lost.find("lost"), std::string::npos) << lost;
  EXPECT_EQ(device->ModemStatus(), kMsrCts);
  EXPECT_EQ(device->TakeNotice(), "");  // once
  device->Transmit('x');                // goes nowhere, harms nothing

  Pty second;
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(second.path.c_str(), link.c_str()), 0);
  std::string back = WaitForNotice(*device);
  EXPECT_NE(back.find("is back"), std::string::npos) << back;
  second.Write("b");
  ASSERT_TRUE(gReceiver.WaitForBytes(2));
  EXPECT_EQ(gReceiver.Bytes(), "ab");
  device->Transmit('c');
  EXPECT_EQ(second.Read(1), "c");

  device->Close();
  unlink(link.c_str());
  rmdir(folder);
}

}  // namespace

// The tty reader places a change of the modem lines after every byte the kernel had received
// when it saw the change, however many it had read by then. A pseudo-terminal has no modem
// lines, so a stand-in gives them; each change is made as soon as the bytes before it are in
// the kernel's queue, and the bytes after it follow once the reader has seen it (the kernel
// keeps no order between lines and bytes, so a change not yet seen cannot be placed).
std::atomic<int> gStandInLines{TIOCM_CTS};
bool StandInModemLines(int, int& lines) {
  lines = gStandInLines.load();
  return true;
}

TEST(TtyDriver, ModemLineChangesKeepTheirPlaceInTheStream) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  gStandInLines = TIOCM_CTS;
  auto device = MakeTtyDevice(pty.path, StandInModemLines);
  RealDriver driver(*device);
  // Taken by the device, or waiting in the kernel's queue.
  auto received = [&pty](size_t count) {
    return RealDriver::WaitUntil([&pty, count] {
      int waiting = 0;
      return ioctl(pty.slave, FIONREAD, &waiting) == 0 &&
             static_cast<size_t>(ReceivedCount() + waiting) >= count;
    });
  };
  const std::string text = "*** CONNECTED to PACSAT-12\r", login("\x05\x02\x56\x62\x9E\x5A\x04", 7),
                    notice = "\r*** DISCONNECTED\r";
  pty.Write(text);
  ASSERT_TRUE(received(text.size()));
  gStandInLines = TIOCM_CTS | TIOCM_CAR;
  ASSERT_TRUE(RealDriver::WaitUntil([] { return CarrierDetectReceived(true); }));
  pty.Write(login);
  ASSERT_TRUE(received(text.size() + login.size()));
  gStandInLines = TIOCM_CTS;
  ASSERT_TRUE(RealDriver::WaitUntil([] { return !CarrierDetectReceived(true); }));
  pty.Write(notice);
  std::string bytes, carrier;
  ASSERT_TRUE(driver.ReadWhenHolding(static_cast<int>(text.size() + login.size() + notice.size()),
                                     bytes, carrier));
  EXPECT_EQ(bytes, text + login + notice);
  EXPECT_EQ(carrier, CarrierPattern({{false, text}, {true, login}, {false, notice}}));
}

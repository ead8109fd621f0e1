#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/linux/device_reader.h"
#include "platform/linux/linux_platform.h"
#include "receiver.h"
#include "rfc2217_test_server.h"
#include "serial/serial_port.h"
#include "support/real_driver.h"

namespace {

using Command = Rfc2217TestServer::Command;
using Negotiation = Rfc2217TestServer::Negotiation;

constexpr uint8_t WILL = 251, DO = 253;

std::string Byte(int value) {
  return std::string(1, static_cast<char>(value));
}

bool Contains(const std::vector<Command>& commands, const Command& wanted) {
  return std::find(commands.begin(), commands.end(), wanted) != commands.end();
}

std::string WaitForNotice(SerialDevice& device) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    std::string notice = device.TakeNotice();
    if (!notice.empty()) return notice;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

bool WaitForModemStatus(SerialDevice& device, uint8_t status) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (device.ModemStatus() != status) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class Rfc2217DeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    gReceiver.Reset();
    device = MakeRfc2217Device("127.0.0.1", server.Port());
    std::string reason;
    ASSERT_TRUE(device->Open(reason)) << reason;
    device->StartReceiving(kTestHandlers);
    // The start of the session: the options and no flow control.
    ASSERT_TRUE(server.WaitUntil([&] { return server.Commands().size() >= 2; }));
  }
  Rfc2217TestServer server;
  std::unique_ptr<SerialDevice> device;
};

TEST_F(Rfc2217DeviceTest, NegotiatesTheComPortOptionBinaryAndNoGoAhead) {
  std::vector<Negotiation> got = server.Negotiations();
  for (Negotiation wanted : {Negotiation{WILL, 44}, Negotiation{WILL, 0}, Negotiation{DO, 0},
                             Negotiation{WILL, 3}, Negotiation{DO, 3}}) {
    EXPECT_NE(std::find(got.begin(), got.end(), wanted), got.end())
        << int(wanted.verb) << " " << int(wanted.option);
  }
  std::vector<Command> commands = server.Commands();
  EXPECT_TRUE(Contains(commands, {5, Byte(1)}));      // SET-CONTROL: no flow control
  EXPECT_TRUE(Contains(commands, {11, Byte(0x99)}));  // modem state mask: DCD and CTS
  // The server's answers to the options did not start a loop of answers.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.Negotiations().size(), got.size());
}

TEST_F(Rfc2217DeviceTest, LineSettingsModemControlAndBreakBecomeComPortCommands) {
  server.ClearRecords();
  device->SetLine(12, 0x1A);   // 9600, 7 data bits, even parity, 1 stop bit
  device->SetLine(1, 0x2F);    // 115200, 8 data bits, mark parity, 2 stop bits
  device->SetLine(384, 0x3C);  // 300, 5 data bits, space parity, 1.5 stop bits
  device->SetModemControl(kMcrDtr | kMcrRts | kMcrOut2);
  device->SetModemControl(kMcrOut2);
  device->SetBreak(true);
  device->SetBreak(false);
  std::vector<Command> expected = {
      {1, std::string("\x00\x00\x25\x80", 4)},
      {2, Byte(7)},
      {3, Byte(3)},
      {4, Byte(1)},
      {1, std::string("\x00\x01\xC2\x00", 4)},
      {2, Byte(8)},
      {3, Byte(4)},
      {4, Byte(2)},
      {1, std::string("\x00\x00\x01\x2C", 4)},
      {2, Byte(5)},
      {3, Byte(5)},
      {4, Byte(3)},
      {5, Byte(8)},
      {5, Byte(11)},
      {5, Byte(9)},
      {5, Byte(12)},
      {5, Byte(5)},
      {5, Byte(6)},
  };
  ASSERT_TRUE(server.WaitUntil([&] { return server.Commands().size() >= expected.size(); }));
  EXPECT_EQ(server.Commands(), expected);
}

TEST_F(Rfc2217DeviceTest, DataWithIacBytesGoesBothWaysUnchanged) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  all += "\xFF\xFF\xFF";
  server.SendData(all);
  ASSERT_TRUE(gReceiver.WaitForBytes(all.size()));
  EXPECT_EQ(gReceiver.Bytes(), all);

  for (char c : all) device->Transmit(static_cast<uint8_t>(c));
  ASSERT_TRUE(server.WaitUntil([&] { return server.Data().size() >= all.size(); }));
  EXPECT_EQ(server.Data(), all);
  EXPECT_TRUE(device->TransmitterReady());
}

TEST_F(Rfc2217DeviceTest, ModemStateComesFromTheServersNotifications) {
  EXPECT_EQ(device->ModemStatus(), kMsrCts | kMsrDsr);  // as the server reported at the start
  server.SendModemState(0x90 | 0x08);                   // DCD and CTS, DCD changed
  EXPECT_TRUE(WaitForModemStatus(*device, kMsrDcd | kMsrCts));
  server.SendModemState(0x80);
  EXPECT_TRUE(WaitForModemStatus(*device, kMsrDcd));
  server.SendModemState(0x00);
  EXPECT_TRUE(WaitForModemStatus(*device, 0));
}

// A carrier change and the data around it keep their order, and a notification split across
// reads still counts.
TEST_F(Rfc2217DeviceTest, NotificationsAndDataKeepTheirOrder) {
  {
    std::lock_guard<std::mutex> lock(gReceiver.mutex);
    gReceiver.probe = [this] { return device->ModemStatus(); };
  }
  server.SendRaw("ab");
  server.SendRaw(std::string("\xFF\xFA\x2C", 3));
  server.SendRaw(std::string("\x6B\x90\xFF\xF0", 4));
  server.SendRaw(
      "c\xFF\xFF"
      "d");
  ASSERT_TRUE(gReceiver.WaitForBytes(5));
  EXPECT_EQ(gReceiver.Bytes(),
            "abc\xFF"
            "d");
  const char start = static_cast<char>(kMsrCts | kMsrDsr);  // reported at the start
  const char both = static_cast<char>(kMsrDcd | kMsrCts);
  EXPECT_EQ(gReceiver.Probed(), std::string({start, start, both, both, both}));
  std::lock_guard<std::mutex> lock(gReceiver.mutex);
  gReceiver.probe = nullptr;
}

TEST_F(Rfc2217DeviceTest, RefusedBytesAreOfferedAgainInOrder) {
  std::string sent;
  for (int i = 0; i < 2000; ++i) sent += static_cast<char>(i % 256);
  {
    std::lock_guard<std::mutex> lock(gReceiver.mutex);
    gReceiver.refusals = 30;
  }
  server.SendData(sent);
  ASSERT_TRUE(gReceiver.WaitForBytes(sent.size()));
  EXPECT_EQ(gReceiver.Bytes(), sent);
  EXPECT_EQ(gReceiver.offersRefused, 30);
}

TEST_F(Rfc2217DeviceTest, LostConnectionIsReportedAndMadeAgain) {
  device->SetLine(12, 0x03);
  device->SetModemControl(kMcrDtr | kMcrRts);
  server.SendModemState(0x90);
  ASSERT_TRUE(WaitForModemStatus(*device, kMsrDcd | kMsrCts));
  ASSERT_TRUE(server.WaitUntil([&] { return server.Commands().size() >= 8; }));

  server.ClearRecords();
  server.Drop();
  std::string lost = WaitForNotice(*device);
  EXPECT_NE(lost.find("lost"), std::string::npos) << lost;
  EXPECT_EQ(device->ModemStatus(), kMsrCts);  // no carrier while away
  std::string back = WaitForNotice(*device);
  EXPECT_NE(back.find("is back"), std::string::npos) << back;
  EXPECT_TRUE(server.WaitUntil([&] { return server.Connections() == 2; }));
  // The settings asked for before are sent again on the new connection.
  ASSERT_TRUE(server.WaitUntil([&] { return server.Commands().size() >= 8; }));
  std::vector<Command> commands = server.Commands();
  EXPECT_TRUE(Contains(commands, {1, std::string("\x00\x00\x25\x80", 4)}));
  EXPECT_TRUE(Contains(commands, {5, Byte(8)}));
  EXPECT_TRUE(Contains(commands, {5, Byte(11)}));
  server.SendData("z");
  ASSERT_TRUE(gReceiver.WaitForBytes(1));
  EXPECT_EQ(gReceiver.Bytes(), "z");
}

TEST(Rfc2217Device, OpenFailsWithAReasonWhenNothingListens) {
  int port;
  {
    Rfc2217TestServer closed;  // a port that was just free
    port = closed.Port();
  }
  std::string reason;
  EXPECT_FALSE(MakeRfc2217Device("127.0.0.1", port)->Open(reason));
  EXPECT_EQ(reason, "Connection refused");
}

}  // namespace

namespace {

// The server's modem-state notifications come in band: the carrier rises after the connect
// text before it and falls after the last data, however quickly one follows the other.
TEST(Rfc2217Driver, ModemLineChangesKeepTheirPlaceInTheStream) {
  Rfc2217TestServer server;
  auto device = MakeRfc2217Device("127.0.0.1", server.Port());
  RealDriver driver(*device);
  ASSERT_TRUE(server.WaitUntil([&] { return server.Commands().size() >= 2; }));
  const std::string text = "*** CONNECTED to PACSAT-12\r", login("\x05\x02\x56\x62\x9E\x5A\x04", 7),
                    notice = "\r*** DISCONNECTED\r";
  server.SendData(text);
  server.SendModemState(0xB0);  // DCD, DSR, CTS
  server.SendData(login);
  server.SendModemState(0x30);
  server.SendData(notice);
  std::string bytes, carrier;
  ASSERT_TRUE(driver.ReadWhenHolding(static_cast<int>(text.size() + login.size() + notice.size()),
                                     bytes, carrier));
  EXPECT_EQ(bytes, text + login + notice);
  EXPECT_EQ(carrier, CarrierPattern({{false, text}, {true, login}, {false, notice}}));
}

}  // namespace

namespace {

using Kind = Rfc2217TestServer::Kind;

// Every notice the device gives within a few seconds.
std::vector<std::string> NoticesWithin(SerialDevice& device, int ms) {
  std::vector<std::string> notices;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    std::string notice = device.TakeNotice();
    if (!notice.empty()) notices.push_back(notice);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return notices;
}

// Opening completes once the server has reported the modem lines, so the first carrier read is
// the TNC's; what the server sent before the report reaches the handlers first, in order.
TEST(Rfc2217Open, TheFirstModemStatusIsTheServersReport) {
  Rfc2217TestServer server(Kind::kRfc2217, "\rcmd:");
  server.SetReportedModemState(0xB0);  // carrier, DSR, CTS: a TNC connected before the start
  gReceiver.Reset();
  auto device = MakeRfc2217Device("127.0.0.1", server.Port());
  std::string reason;
  ASSERT_TRUE(device->Open(reason)) << reason;
  EXPECT_EQ(device->ModemStatus(), kMsrDcd | kMsrDsr | kMsrCts);
  device->StartReceiving(kTestHandlers);
  ASSERT_TRUE(gReceiver.WaitForBytes(5));
  EXPECT_EQ(gReceiver.Bytes(), "\rcmd:");
  EXPECT_EQ(NoticesWithin(*device, 100), std::vector<std::string>{});
  device->Close();

  // The program's start-up reads the carrier right after opening the port.
  auto again = MakeRfc2217Device("127.0.0.1", server.Port());
  RealDriver driver(*again);
  EXPECT_TRUE(CarrierDetect(true));
}

// The servers that do not serve a port as RFC 2217 does: each is named once; after a refusal
// of serial port control no serial port command is sent; data still passes.
TEST(Rfc2217Open, ServersThatServeNoPortAreNamedOnce) {
  const struct {
    Kind kind;
    bool reports;
    const char* notice;
  } cases[] = {
      {Kind::kPlainTelnet, true, "refuses serial port control"},
      {Kind::kRawTcp, true, "is a raw TCP port, not RFC 2217"},
      {Kind::kRfc2217, false, "does not report the modem lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    Rfc2217TestServer server(c.kind);
    server.SetReportedModemState(0x30, c.reports);
    gReceiver.Reset();
    auto device = MakeRfc2217Device("127.0.0.1", server.Port());
    std::string reason;
    ASSERT_TRUE(device->Open(reason)) << reason;  // after a few seconds at most
    device->StartReceiving(kTestHandlers);
    EXPECT_EQ(device->ModemStatus() & kMsrDcd, 0) << "no carrier without a report";
    const size_t commandsAtOpen = server.Commands().size();
    device->SetLine(12, 0x03);
    device->SetModemControl(kMcrDtr | kMcrRts | kMcrOut2);
    device->SetBreak(true);
    device->SetBreak(false);
    device->Transmit('x');
    ASSERT_TRUE(server.WaitUntil([&] { return server.Data().find('x') != std::string::npos; }));
    server.SendData("ok");
    ASSERT_TRUE(gReceiver.WaitForBytes(2));
    EXPECT_EQ(gReceiver.Bytes(), "ok");
    std::vector<std::string> notices = NoticesWithin(*device, 200);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.notice), std::string::npos) << notices[0];
    if (c.kind == Kind::kPlainTelnet) {
      EXPECT_EQ(server.Commands().size(), commandsAtOpen) << "serial port commands after DONT";
    }
  }
}

// A server that answers DONT COM-PORT half a million times costs one notice and no answers.
TEST(Rfc2217Open, ARefusalRepeatedEndlesslyIsOneNotice) {
  Rfc2217TestServer server(Kind::kPlainTelnet);
  auto device = MakeRfc2217Device("127.0.0.1", server.Port());
  std::string reason;
  ASSERT_TRUE(device->Open(reason)) << reason;
  gReceiver.Reset();
  device->StartReceiving(kTestHandlers);
  const std::string dont("\xFF\xFE\x2C", 3);
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += dont;
  for (int i = 0; i < 50; ++i) server.SendRaw(flood);
  server.SendData("end");
  ASSERT_TRUE(gReceiver.WaitForBytes(3));
  std::vector<std::string> notices = NoticesWithin(*device, 100);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("refuses serial port control"), std::string::npos);
  const auto negotiations = server.Negotiations();
  EXPECT_EQ(std::count(negotiations.begin(), negotiations.end(), Negotiation{252, 44}), 1)
      << "one WONT COM-PORT";
}

TEST(NoticeQueue, FoldsRepeatsAndKeepsTheNewestWhenFull) {
  NoticeQueue queue;
  for (int i = 0; i < 500000; ++i) queue.Add("refused");
  queue.Add("lost");
  queue.Add("is back");
  queue.Add("lost");
  EXPECT_EQ(queue.Take(), "refused (500000 times)");
  EXPECT_EQ(queue.Take(), "lost");
  EXPECT_EQ(queue.Take(), "is back");
  EXPECT_EQ(queue.Take(), "lost");
  EXPECT_EQ(queue.Take(), "");

  for (size_t i = 0; i < NoticeQueue::kMaxNotices + 5; ++i) queue.Add("n" + std::to_string(i));
  EXPECT_EQ(queue.Take(), "5 older device notices were dropped");
  EXPECT_EQ(queue.Take(), "n5");
}

}  // namespace

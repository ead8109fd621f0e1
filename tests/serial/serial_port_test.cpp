#include "serial/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/video.h"
#include "screen/keys.h"
#include "serial/send_hold.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"
#include "support/platform_fixture.h"

namespace {

TEST(SerialValues, Divisor) {
  const struct {
    uint32_t baud, divisor;
  } cases[] = {{9600, 12}, {300, 384},  {1200, 96}, {115200, 1}, {57600, 2},
               {38400, 3}, {110, 1047}, {50, 2304}, {0, 0},      {200000, 1}};
  for (const auto& c : cases) EXPECT_EQ(Divisor(c.baud), c.divisor) << c.baud;
}

TEST(SerialValues, LineControl) {
  const struct {
    int data, stop;
    char parity;
    uint8_t value;
  } cases[] = {{8, 1, 'n', 0x03}, {7, 2, 'e', 0x1E}, {5, 1, 'O', 0x08}, {6, 1, 'm', 0x29},
               {8, 2, 'S', 0x3F}, {8, 1, 'x', 0x03}, {8, 1, 0, 0x03},   {7, 1, 'E', 0x1A}};
  for (const auto& c : cases) {
    EXPECT_EQ(LineControlValue(c.data, c.stop, c.parity), c.value) << c.data << c.stop << c.parity;
  }
}

class SerialPortTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    PlatformFixture::TearDown();
  }
  void Open(char flow) {
    gSettings.baudRate = 9600;
    gSettings.dataBits = 8;
    gSettings.stopBits = 1;
    gSettings.parity = 'N';
    gSettings.flowControl = flow;
    ASSERT_TRUE(PortPresent());
    OpenPort();
  }
  // Printable bytes, so none of them is taken for XON or XOFF.
  static uint8_t FillByte(int i) { return static_cast<uint8_t>(0x20 + i % 0x5F); }
  void Fill(int bytes) {
    for (int i = 0; i < bytes; ++i) ASSERT_TRUE(serial.InjectNow(FillByte(filled_++)));
  }
  int filled_ = 0;
  std::vector<uint32_t> ModemControlChanges() const {
    std::vector<uint32_t> values;
    for (const auto& op : serial.OperationsOf(FakeSerialDevice::Operation::kModemControl)) {
      values.push_back(op.value);
    }
    return values;
  }
};

TEST_F(SerialPortTest, OpenProgramsTheLine) {
  Open('h');
  EXPECT_EQ(serial.divisor, 12);
  EXPECT_EQ(serial.lineControl, 0x03);
  EXPECT_EQ(serial.modemControl, kModemControlOn);
  EXPECT_EQ(gSettings.flowControl, 'H');
  EXPECT_TRUE(gSerialPort.hardwareFlow);
  EXPECT_EQ(serial.Transmitted(), "");
}

TEST_F(SerialPortTest, UnknownFlowLetterMeansNone) {
  Open('x');
  EXPECT_EQ(gSettings.flowControl, 'N');
  EXPECT_FALSE(gSerialPort.hardwareFlow);
  EXPECT_FALSE(gSerialPort.softwareFlow);
}

TEST_F(SerialPortTest, SoftwareFlowResumesAPausedTncOnOpen) {
  Open('s');
  EXPECT_EQ(serial.Transmitted(), "\x11");
}

TEST_F(SerialPortTest, HardwareFlowStopsTheTncAtTheHighWaterMark) {
  Open('H');
  Fill(kHighWaterMark - 1);
  EXPECT_EQ(ModemControlChanges(), (std::vector<uint32_t>{kModemControlOn}));
  EXPECT_TRUE(gSerialPort.receiveEnabled);
  Fill(1);
  EXPECT_EQ(ModemControlChanges().back(), kModemControlStop);
  EXPECT_FALSE(gSerialPort.receiveEnabled);
  // Reading leaves the TNC stopped until the ring is completely empty.
  for (int i = 0; i < kHighWaterMark - 1; ++i) {
    EXPECT_EQ(ReadByte(), FillByte(i));
    ASSERT_EQ(serial.modemControl, kModemControlStop);
  }
  ReadByte();
  EXPECT_EQ(serial.modemControl, kModemControlOn);
  EXPECT_TRUE(gSerialPort.receiveEnabled);
}

TEST_F(SerialPortTest, SoftwareFlowKeepsXonXoffOutOfTheRing) {
  Open('S');
  serial.log.clear();
  ASSERT_TRUE(serial.InjectNow(kXoff));
  EXPECT_FALSE(gSerialPort.peerAllowsSend);
  ASSERT_TRUE(serial.InjectNow(kXon));
  EXPECT_TRUE(gSerialPort.peerAllowsSend);
  EXPECT_FALSE(ByteAvailable());

  Fill(kHighWaterMark - 1);
  EXPECT_EQ(serial.Transmitted(), "");
  Fill(3);  // the 8176th and two more: an XOFF for each
  EXPECT_EQ(serial.Transmitted(), "\x13\x13\x13");
  while (ReceivedCount() > 1) ReadByte();
  EXPECT_EQ(serial.Transmitted(), "\x13\x13\x13");
  ReadByte();
  EXPECT_EQ(serial.Transmitted(), "\x13\x13\x13\x11");
}

TEST_F(SerialPortTest, WithoutFlowTheRingWrapsAndAFullRingRefusesBytes) {
  Open('N');
  Fill(kReceiveRingSize);
  EXPECT_FALSE(serial.InjectNow(0xEE));  // nothing is overwritten
  EXPECT_TRUE(gSerialPort.receiveEnabled);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ReadByte(), FillByte(i));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(serial.InjectNow(static_cast<uint8_t>(0x80 + i)));
  for (int i = 100; i < kReceiveRingSize; ++i) ASSERT_EQ(ReadByte(), FillByte(i));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ReadByte(), static_cast<uint8_t>(0x80 + i));
  EXPECT_FALSE(ByteAvailable());
  EXPECT_EQ(ModemControlChanges(), (std::vector<uint32_t>{kModemControlOn}));
}

TEST_F(SerialPortTest, RefusedBytesArriveLaterInOrder) {
  Open('N');
  Fill(kReceiveRingSize);
  serial.InjectAt(clock.NowMs(), "abc");
  clock.DelayMs(5);
  EXPECT_EQ(ReceivedCount(), kReceiveRingSize);
  for (int i = 0; i < 2; ++i) ReadByte();
  clock.DelayMs(5);
  EXPECT_EQ(ReceivedCount(), kReceiveRingSize);
  while (ReceivedCount() > 2) ReadByte();
  EXPECT_EQ(ReadByte(), 'a');
  EXPECT_EQ(ReadByte(), 'b');
  clock.DelayMs(5);
  EXPECT_EQ(ReadByte(), 'c');
}

TEST_F(SerialPortTest, TextIsPacedOneMillisecondAByte) {
  Open('N');
  serial.log.clear();
  uint64_t start = clock.NowMs();
  WriteText("abc");
  auto sent = serial.OperationsOf(FakeSerialDevice::Operation::kTransmit);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].timeMs, start);
  EXPECT_EQ(sent[1].timeMs, start + 1);
  EXPECT_EQ(sent[2].timeMs, start + 2);
  EXPECT_EQ(clock.NowMs(), start + 3);
}

TEST_F(SerialPortTest, KissExitAndBreakTiming) {
  Open('N');
  serial.log.clear();
  uint64_t start = clock.NowMs();
  SendKissExit();
  auto sent = serial.OperationsOf(FakeSerialDevice::Operation::kTransmit);
  ASSERT_EQ(serial.Transmitted(), "\xC0\xFF\xC0\x0D");
  EXPECT_EQ(sent[1].timeMs - sent[0].timeMs, 11u);
  EXPECT_EQ(sent[2].timeMs - sent[1].timeMs, 11u);
  EXPECT_EQ(sent[3].timeMs - sent[2].timeMs, 11u);
  EXPECT_EQ(clock.NowMs() - start, 34u);

  start = clock.NowMs();
  SendBreak();
  auto on = serial.OperationsOf(FakeSerialDevice::Operation::kBreakOn);
  auto off = serial.OperationsOf(FakeSerialDevice::Operation::kBreakOff);
  ASSERT_EQ(on.size(), 1u);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(on[0].timeMs, start);
  EXPECT_EQ(off[0].timeMs, start + 200);
  EXPECT_EQ(clock.NowMs(), start + 350);
}

// A carrier change counts where it came in the stream: after the bytes received before it,
// however many of them still wait in the ring, and before the bytes after it.
TEST_F(SerialPortTest, ModemLineChangesCountWhereTheyCameInTheStream) {
  const uint8_t up = kMsrCts | kMsrDcd, down = kMsrCts;
  const struct {
    const char* name;
    uint8_t startStatus;
    std::string before;  // received, then the change, then `after`
    uint8_t changedTo;
    std::string after;
  } cases[] = {
      {"connect text, then carrier", down, "*** CONNECTED to PACSAT-12\r", up, "\x05\x02"},
      {"last data, then carrier loss", up, std::string("\x00\x01\x42", 3), down, "\r*** DIS"},
      {"a change with the ring empty", down, "", up, "x"},
      {"a change after the last byte", up, "abc", down, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    serial.SetModemStatus(c.startStatus);
    Open('N');
    for (char b : c.before) ASSERT_TRUE(serial.InjectNow(static_cast<uint8_t>(b)));
    serial.SetModemStatus(c.changedTo);
    for (char b : c.after) ASSERT_TRUE(serial.InjectNow(static_cast<uint8_t>(b)));
    const bool before = (c.startStatus & kMsrDcd) != 0, after = (c.changedTo & kMsrDcd) != 0;
    EXPECT_EQ(CarrierDetectReceived(true), after) << "the receive side knows it at once";
    for (size_t i = 0; i < c.before.size(); ++i) {
      EXPECT_EQ(CarrierDetect(true), before) << "before byte " << i;
      ReadByte();
    }
    EXPECT_EQ(CarrierDetect(true), after);
    EXPECT_EQ(CarrierDetect(false), !after);
    while (ByteAvailable()) ReadByte();
    EXPECT_EQ(CarrierDetect(true), after);
  }
}

// Changes with no byte between them leave the last one; changes between bytes each count.
TEST_F(SerialPortTest, SeveralChangesInTheRingAreReachedInTurn) {
  Open('N');
  std::string seen;
  ASSERT_TRUE(serial.InjectNow('a'));
  serial.SetModemStatus(kMsrCts | kMsrDcd);
  serial.SetModemStatus(kMsrCts);
  serial.SetModemStatus(kMsrCts | kMsrDcd);
  ASSERT_TRUE(serial.InjectNow('b'));
  serial.SetModemStatus(kMsrCts);
  ASSERT_TRUE(serial.InjectNow('c'));
  for (int i = 0; i < 3; ++i) {
    ReadByte();
    seen += CarrierDetect(true) ? '1' : '0';
  }
  EXPECT_EQ(seen, "100");
}

// The receive handler on a thread of its own, as a device's reader calls it, with the ring
// wrapping and filling many times over: every byte arrives once and in order, and the carrier
// the reader sees is exactly the one received with the bytes it has taken. A change lies after
// every kSegment-th byte; only right at a change may the reader still see the old state (the
// change may not have come yet), never a state from ahead of it.
TEST_F(SerialPortTest, BytesAndCarrierChangesCrossThreadsInOrder) {
  constexpr uint64_t kBytes = 100 * kReceiveRingSize + 5;
  constexpr uint64_t kSegment = 97;
  const uint8_t down = kMsrCts, up = kMsrCts | kMsrDcd;
  serial.SetModemStatus(down);
  Open('N');
  auto byteAt = [](uint64_t i) { return static_cast<uint8_t>(i * 7 + i / 256); };
  auto carrierAfter = [&](uint64_t bytes) { return (bytes / kSegment) % 2 == 1; };
  std::thread device([&] {
    for (uint64_t i = 0; i < kBytes; ++i) {
      for (int refused = 0; !ReceiveInterruptPlain(byteAt(i)); ++refused) {
        if (refused > 1000) std::this_thread::yield();  // a single core: let the reader run
      }
      if ((i + 1) % kSegment == 0) ReceiveModemStatus(carrierAfter(i + 1) ? up : down);
    }
  });
  uint64_t taken = 0, wrongBytes = 0, wrongCarrier = 0;
  while (taken < kBytes) {
    // Now and then the ring fills up, so that the handler stores into each position the
    // moment the reader gives it back.
    if (taken % kReceiveRingSize == 0) {
      const uint64_t fill = std::min<uint64_t>(kReceiveRingSize, kBytes - taken);
      while (static_cast<uint64_t>(ReceivedCount()) < fill) std::this_thread::yield();
    }
    if (!ByteAvailable()) {
      std::this_thread::yield();
      continue;
    }
    if (ReadByte() != byteAt(taken)) ++wrongBytes;
    ++taken;
    // Asked now and then, so that ReadByte alone also moves the reader past changes.
    if (taken % kSegment != 0 && taken % 5 == 0 && CarrierDetect(true) != carrierAfter(taken)) {
      ++wrongCarrier;
    }
  }
  device.join();
  EXPECT_EQ(wrongBytes, 0u);
  EXPECT_EQ(wrongCarrier, 0u);
  EXPECT_FALSE(ByteAvailable());
  EXPECT_EQ(CarrierDetect(true), carrierAfter(kBytes));
}

TEST_F(SerialPortTest, CarrierDetectSense) {
  Open('N');
  serial.SetModemStatus(kMsrCts | kMsrDcd);
  EXPECT_TRUE(CarrierDetect(true));
  EXPECT_FALSE(CarrierDetect(false));
  serial.SetModemStatus(kMsrCts);
  EXPECT_FALSE(CarrierDetect(true));
  EXPECT_TRUE(CarrierDetect(false));
}

// A held byte goes out only when the TNC releases the line, however long that takes; a hold
// of some seconds is shown once in the terminal area.
TEST_F(SerialPortTest, HeldBytesWaitForTheRelease) {
  const struct {
    char flow;
    uint32_t holdMs;
  } cases[] = {{'H', 40}, {'H', 10000}, {'S', 40}, {'S', 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.flow) + " " + std::to_string(c.holdMs));
    ResetProgramState();
    ResetVideoMemory();
    serial.SetModemStatus(kMsrCts);
    Open(c.flow);
    serial.log.clear();
    const uint64_t release = clock.NowMs() + c.holdMs;
    if (c.flow == 'H') {
      serial.SetModemStatus(0);
      serial.InjectModemStatusAt(release, kMsrCts);
    } else {
      ASSERT_TRUE(serial.InjectNow(kXoff));
      serial.InjectAt(release, "\x11");
    }
    WriteByte('d');
    auto sent = serial.OperationsOf(FakeSerialDevice::Operation::kTransmit);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 'd');
    EXPECT_GE(sent[0].timeMs, release);
    EXPECT_LE(sent[0].timeMs, release + 2);
    const std::string notice = c.flow == 'H' ? "The TNC holds the line (CTS low)"
                                             : "The TNC holds the line (XOFF received)";
    const std::string screen = ScreenText();
    const size_t first = screen.find(notice);
    EXPECT_EQ(first != std::string::npos, c.holdMs >= kHoldNoticeMs) << screen;
    if (first != std::string::npos) {
      EXPECT_EQ(screen.find(notice, first + 1), std::string::npos) << "once";
    }
  }
}

// ESC gives the held byte up and stays waiting for the operation to see; until the TNC
// releases the line every byte it holds is dropped at once, none of them sent.
TEST_F(SerialPortTest, EscapeGivesUpHeldBytesUntilTheRelease) {
  Open('H');
  serial.log.clear();
  serial.SetModemStatus(0);
  const uint64_t start = clock.NowMs();
  terminal.PressAt(start + 5000, 'q');
  terminal.PressAt(start + 5000, keys::kEscape);
  WriteText("Disconn\r");
  EXPECT_EQ(serial.Transmitted(), "");
  EXPECT_LE(clock.NowMs(), start + 5000 + 10) << "the rest went at once";
  EXPECT_TRUE(ScreenShows("Nothing goes to the TNC until it releases the line"));
  EXPECT_EQ(GetKey(), 'q');
  EXPECT_EQ(GetKey(), keys::kEscape);
  serial.SetModemStatus(kMsrCts);
  WriteText("ok");
  EXPECT_EQ(serial.Transmitted(), "ok");
  serial.SetModemStatus(0);
  serial.InjectModemStatusAt(clock.NowMs() + 30, kMsrCts);
  WriteByte('!');
  EXPECT_EQ(serial.Transmitted(), "ok!") << "a new hold is waited for again";
}

// The session's data is binary: while the carrier is up, 0x11 and 0x13 from the TNC are data
// and hold nothing; on either side of the carrier the TNC starts out taking bytes.
TEST_F(SerialPortTest, XonXoffAreDataWhileTheCarrierIsUp) {
  for (bool connectedOnDcd : {true, false}) {
    SCOPED_TRACE(connectedOnDcd ? "DCD=L" : "DCD=H");
    const uint8_t connected = connectedOnDcd ? kMsrCts | kMsrDcd : kMsrCts;
    const uint8_t idle = connectedOnDcd ? kMsrCts : kMsrCts | kMsrDcd;
    ResetProgramState();
    gSettings.connectedOnDcd = connectedOnDcd;
    serial.SetModemStatus(idle);
    Open('S');
    ASSERT_TRUE(serial.InjectNow(kXoff));  // before the link: flow control
    EXPECT_EQ(CurrentSendHold(), SendHold::kXoffReceived);
    serial.SetModemStatus(connected);
    EXPECT_EQ(CurrentSendHold(), SendHold::kNone);
    const std::string data(
        "a\x13"
        "b\x11",
        4);
    for (char b : data) ASSERT_TRUE(serial.InjectNow(static_cast<uint8_t>(b)));
    EXPECT_EQ(CurrentSendHold(), SendHold::kNone);
    std::string ring;
    while (ByteAvailable()) ring += static_cast<char>(ReadByte());
    EXPECT_EQ(ring, data);
    ASSERT_TRUE(serial.InjectNow(kXoff));  // data, still
    serial.SetModemStatus(idle);
    EXPECT_EQ(CurrentSendHold(), SendHold::kNone);
    ASSERT_TRUE(serial.InjectNow(kXoff));
    EXPECT_EQ(CurrentSendHold(), SendHold::kXoffReceived);
    EXPECT_EQ(ReceivedCount(), 1) << "only the XOFF inside the session was stored";
  }
}

// A byte of a session held when the link goes is given up: it would reach the TNC's command
// interpreter.
TEST_F(SerialPortTest, TheEndOfTheLinkGivesUpAHeldSessionByte) {
  serial.SetModemStatus(kMsrCts | kMsrDcd);
  Open('H');
  serial.log.clear();
  serial.SetModemStatus(kMsrDcd);  // CTS low
  const uint64_t lost = clock.NowMs() + 100;
  serial.InjectModemStatusAt(lost, 0);
  WriteByte(0x42);
  EXPECT_EQ(serial.Transmitted(), "");
  EXPECT_LE(clock.NowMs(), lost + 2);
}

}  // namespace

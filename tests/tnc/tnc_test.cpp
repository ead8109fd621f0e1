/*
 * Runs SetTncMode against a scripted device and checks the bytes it sends, the time it takes and
 * what it leaves on the screen. Each transmitted byte triggers a callback that queues the reply
 * slightly in the future, and SetTncMode meets that reply while it waits for a prompt. Time is
 * virtual, so the elapsed milliseconds tell whether a wait ended at a prompt or ran out.
 */
#include <gtest/gtest.h>

#include "console/main_screen.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "serial/serial_port.h"
#include "shell/settings.h"
#include "support/station_fixture.h"
#include "tnc/link_monitor.h"
#include "tnc/tnc_modes.h"

namespace {

// A TNC at its command prompt: echoes what it is sent and gives "cmd:" after each line, after
// Ctrl-C and after a break, its lines ended by CR or by CR LF.
class ScriptedTnc {
 public:
  ScriptedTnc(FakeSerialDevice& serial, VirtualClock& clock, const std::string& lineEnd)
      : serial_(serial), clock_(clock), lineEnd_(lineEnd) {
    // The callback keeps a pointer to this object, which must therefore stay alive for as long as
    // the serial device transmits.
    serial_.onTransmit = [this](uint8_t byte) { Received(byte); };
  }
  bool silent = false;

 private:
  void Received(uint8_t byte) {
    if (silent) return;
    if (byte == 0x03) {
      // The line end decides whether the prompt is recognised: CR gives "\rcmd:", while CR LF puts
      // a line feed between the CR and "cmd:".
      serial_.InjectAt(clock_.NowMs() + 1, lineEnd_ + "cmd:");
    } else if (byte == '\r') {
      serial_.InjectAt(clock_.NowMs() + 1, lineEnd_ + "cmd:");
    } else {
      serial_.InjectAt(clock_.NowMs() + 1, std::string(1, static_cast<char>(byte)));
    }
  }
  FakeSerialDevice& serial_;
  VirtualClock& clock_;
  std::string lineEnd_;
};

class TncModes : public StationFixture {};

TEST_F(TncModes, RowsAreSentAsWritten) {
  ScriptedTnc tnc(serial, clock, "\r");
  SetTncMode(TncMode::kStartupModes);
  // Ctrl-C stands in a literal of its own because the c after it is a hex digit and would be drawn
  // into the escape.
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "conmode trans\rfull on\rcono of\rmon on\r");
  SetTncMode(TncMode::kRestoreModes);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "conmode conver\rfull of\rcono of\rmon of\r");
  SetTncMode(TncMode::kTerminalModes);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "conmode conver\rcono on\rmon on\r");
  SetTncMode(TncMode::kServerModes);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "conmode transp\rcono of\rmon on\rful on\r");
  SetTncMode(TncMode::kMonitorOff);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "mon of\r");
  SetTncMode(TncMode::kMonitorOn);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "mon on\r");
  SetTncMode(TncMode::kDisconnect);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "Disconn\r");
  SetTncMode(TncMode::kCommandOnly);
  EXPECT_EQ(TakeTransmitted(), "\x03");
  // Eight modes were set above, so each call sent exactly one break, even the one with no command
  // row.
  EXPECT_EQ(serial.OperationsOf(FakeSerialDevice::Operation::kBreakOn).size(), 8u);
}

TEST_F(TncModes, APromptAfterCrEndsEachWaitEarly) {
  ScriptedTnc tnc(serial, clock, "\r");
  uint64_t start = clock.NowMs();
  SetTncMode(TncMode::kStartupModes);
  // Break 200 + 150, 50 after Ctrl-C, then five prompts that come within a few ms each,
  // against more than 2.5 s when every wait runs out.
  EXPECT_LT(clock.NowMs() - start, 700u);
  EXPECT_TRUE(ScreenShows("conmode trans"));
}

TEST_F(TncModes, APromptAfterCrLfNeverMatches) {
  ScriptedTnc tnc(serial, clock, "\r\n");
  uint64_t start = clock.NowMs();
  SetTncMode(TncMode::kStartupModes);
  // Five waits follow, one after Ctrl-C and one after each of the four rows: 350 + 50 + 5 × 501 =
  // 2905 ms at least.
  EXPECT_GE(clock.NowMs() - start, 350u + 50u + 5u * 501u);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "conmode trans\rfull on\rcono of\rmon on\r");
}

TEST_F(TncModes, ASilentTncCostsEachWaitItsFullLength) {
  ScriptedTnc tnc(serial, clock, "\r");
  tnc.silent = true;
  uint64_t start = clock.NowMs();
  SetTncMode(TncMode::kMonitorOff);
  uint64_t took = clock.NowMs() - start;
  // Ctrl-C and the single row make two waits, so the call takes from 1402 ms to just under 1452
  // ms.
  EXPECT_GE(took, 350u + 50u + 2u * 501u);
  EXPECT_LT(took, 350u + 50u + 2u * 501u + 50u);
}

TEST_F(TncModes, PromptIsRecognisedInAnyLetterCase) {
  serial.onTransmit = [this](uint8_t byte) {
    if (byte == '\r' || byte == 0x03) serial.InjectAt(clock.NowMs() + 1, "\rCmD:");
  };
  uint64_t start = clock.NowMs();
  SetTncMode(TncMode::kMonitorOn);
  // Break and Ctrl-C pauses use 400 ms, which leaves under 50 for both prompts; one wait running
  // out would add 501 and fail.
  EXPECT_LT(clock.NowMs() - start, 450u);
}

TEST_F(TncModes, ConnectDrainsShowsConnectAndUsesTheCurrentCallsign) {
  ScriptedTnc tnc(serial, clock, "\r");
  gSettings.satelliteCallsign = "XY1Z-12";
  SetTncMode(TncMode::kConnect);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "connect XY1Z-12\r");
  EXPECT_TRUE(gLinkState.connectRequested);
  EXPECT_EQ(ScreenRow(24).substr(55, 7), "CONNECT");
  EXPECT_EQ(VideoCell(56, 24).attribute, 0x8E);
  // Writing the field in row 24 must leave the text window at rows 1 to 22.
  EXPECT_EQ(gConsole.top, 1);
  EXPECT_EQ(gConsole.bottom, 22);
}

TEST_F(TncModes, DisconnectWhileConnectedStartsTwoRowsLower) {
  ScriptedTnc tnc(serial, clock, "\r");
  // A silent TNC echoes nothing, so the command text found on the screen was written by the
  // program itself.
  tnc.silent = true;
  GotoXY(5, 3);
  gSession.connected = true;
  SetTncMode(TncMode::kDisconnect);
  // From column 5 of row 3 the text moves to the start of row 5; without a connection, below, it
  // stays at the cursor, where index 4 is column 5.
  EXPECT_EQ(ScreenRow(5).substr(0, 7), "Disconn");
  gSession.connected = false;
  GotoXY(5, 10);
  SetTncMode(TncMode::kDisconnect);
  EXPECT_EQ(ScreenRow(10).substr(4, 7), "Disconn");
}

}  // namespace

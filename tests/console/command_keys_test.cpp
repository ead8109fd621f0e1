/*
 * Feeds single keys to the command-key handler through the fake terminal and checks what changes:
 * session and link flags, settings, row 24 of the screen, the bell count and the bytes sent to the
 * TNC. TakeTransmitted returns only what was sent since its last call, so the tests call it
 * between steps. A key that asks a question needs its answer queued before the handler runs.
 */
#include "console/command_keys.h"

#include <gtest/gtest.h>

#include "ftl0/session.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"
#include "support/station_fixture.h"
#include "tnc/link_monitor.h"

namespace {

class CommandKeys : public StationFixture {
 protected:
  // Queues the key without delay and runs the handler once. The satellite test does these steps
  // itself, because the typed answer has to be queued between them.
  void Press(KeyCode key) {
    terminal.PressAfter(0, key);
    HandleCommandKey();
  }
  // Index 55 is screen column 56, where the link field starts; its nine characters hold "STANDBY"
  // and two blanks.
  std::string LinkField() const { return ScreenRow(24).substr(55, 9); }
};

TEST_F(CommandKeys, IdleKeysAreRefusedWhileBusy) {
  const KeyCode idleKeys[] = {keys::kAltR, keys::kAltX, keys::kF1, keys::kF2,
                              keys::kF3,   keys::kF4,   keys::kF5, keys::kF6,
                              keys::kF7,   keys::kF8,   keys::kF9, keys::kHome};
  enum Busy { kConnected, kTerminalMode, kConnecting };
  for (Busy busy : {kConnected, kTerminalMode, kConnecting}) {
    // All three flags are assigned on every pass, so exactly one is set and the refusal can be put
    // down to that state.
    gSession.connected = busy == kConnected;
    gSession.terminalMode = busy == kTerminalMode;
    gLinkState.connectRequested = busy == kConnecting;
    for (KeyCode key : idleKeys) {
      int bells = terminal.bells;
      clock.DelayMs(200);  // each refusal its own beep
      Press(key);
      EXPECT_EQ(terminal.bells, bells + 1) << key << " busy " << busy;
      EXPECT_FALSE(quitRequested);
      EXPECT_EQ(TakeTransmitted(), "") << key;
    }
  }
}

// Unlike the keys refused with a beep above, these two are ignored in silence.
TEST_F(CommandKeys, WhileConnectedAltTAndF10DoNothing) {
  gSession.connected = true;
  int bells = terminal.bells;
  Press(keys::kAltT);
  Press(keys::kF10);
  EXPECT_EQ(terminal.bells, bells);
  EXPECT_FALSE(gSession.terminalMode);
  EXPECT_TRUE(process.runs.empty());
  EXPECT_EQ(TakeTransmitted(), "");
}

TEST_F(CommandKeys, EscapeWhileIdleShowsStandbyAndDisconnects) {
  // The field first shows another text, so the STANDBY found later must have been written by the
  // Escape key.
  ShowStatusField(56, 24, 1, 22, "CONNECT", 0x8E);
  gLinkState.connectRequested = true;
  gSession.directoryRequested = true;
  Press(keys::kEscape);
  EXPECT_EQ(LinkField(), "STANDBY  ");
  EXPECT_FALSE(gLinkState.connectRequested);
  EXPECT_FALSE(gSession.directoryRequested);
  // The literal is split because D is a hexadecimal digit: "\x03Disconn" would be read as the one
  // character 0x3D followed by "isconn".
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "Disconn\r");
}

// Escape on a live link leaves the download flag set; only in the idle case above is a pending
// request cleared at once.
TEST_F(CommandKeys, EscapeWhileConnectedKeepsTheOperationUntilTheLinkGoes) {
  gSession.connected = true;
  gSession.downloadRequested = true;
  Press(keys::kEscape);
  EXPECT_TRUE(gSession.downloadRequested);
}

TEST_F(CommandKeys, TerminalModeSendsTypedKeysAndBreaks) {
  Press('x');  // server mode: ignored without a sound
  EXPECT_EQ(TakeTransmitted(), "");
  EXPECT_EQ(terminal.bells, 0);
  Press(keys::kAltB);
  EXPECT_TRUE(serial.OperationsOf(FakeSerialDevice::Operation::kBreakOn).empty());

  Press(keys::kAltT);
  EXPECT_TRUE(gSession.terminalMode);
  EXPECT_EQ(ScreenRow(24).substr(34, 14), "MODE: TERMINAL");
  // The link is dropped before the mode changes. A 0x03 goes ahead of the disconnect and another
  // ahead of the group of mode commands, whose later lines follow on carriage returns alone.
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "Disconn\r\x03"
            "conmode conver\rcono on\rmon on\r");
  Press('h');
  Press(keys::kEnter);
  EXPECT_EQ(TakeTransmitted(), "h\r");
  // Counting before the key is pressed ties the one new break to this Alt-B.
  size_t breaks = serial.OperationsOf(FakeSerialDevice::Operation::kBreakOn).size();
  Press(keys::kAltB);
  EXPECT_EQ(serial.OperationsOf(FakeSerialDevice::Operation::kBreakOn).size(), breaks + 1);

  Press(keys::kAltT);
  EXPECT_FALSE(gSession.terminalMode);
  // The two blanks after SERVER cover the last letters of TERMINAL, which is two characters
  // longer.
  EXPECT_EQ(ScreenRow(24).substr(34, 14), "MODE: SERVER  ");
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "Disconn\r\x03"
            "conmode transp\rcono of\rmon on\rful on\r");
}

TEST_F(CommandKeys, AltDTakesTheOtherCarrierSense) {
  EXPECT_TRUE(gSettings.connectedOnDcd);
  Press(keys::kAltD);
  EXPECT_FALSE(gSettings.connectedOnDcd);
  gSession.connected = true;
  Press(keys::kAltD);
  EXPECT_TRUE(gSettings.connectedOnDcd);
}

TEST_F(CommandKeys, PrinterEchoToggles) {
  Press(keys::kF4);
  EXPECT_TRUE(printerEcho);
  EXPECT_EQ(ScreenRow(24).substr(49, 3), "PRN");
  EXPECT_EQ(VideoCell(50, 24).attribute, 0x0A);
  Press(keys::kF4);
  EXPECT_FALSE(printerEcho);
  EXPECT_EQ(ScreenRow(24).substr(49, 3), "   ");
}

TEST_F(CommandKeys, ChangeOfSatellite) {
  // Cleared first, so that finding it true afterwards proves the change of satellite set it.
  reviewReloadNeeded = false;
  terminal.PressAfter(0, keys::kF9);
  terminal.TypeWhenShown("Satellite? (CR to Quit): ", "xy1z-12\r");
  HandleCommandKey();
  EXPECT_EQ(gSettings.satelliteCallsign, "XY1Z-12");
  // The seven-character callsign is padded to ten, which wipes the end of a longer one shown
  // before.
  EXPECT_EQ(ScreenRow(24).substr(15, 10), "XY1Z-12   ");
  EXPECT_TRUE(reviewReloadNeeded);
  std::string sent = TakeTransmitted();
  EXPECT_EQ(sent.substr(sent.size() - 7), "mon on\r");

  terminal.PressAfter(0, keys::kF9);
  // Enter alone leaves the callsign as it was.
  terminal.PressWhenShown("Satellite? (CR to Quit): ", keys::kEnter);
  HandleCommandKey();
  EXPECT_EQ(gSettings.satelliteCallsign, "XY1Z-12");
}

TEST_F(CommandKeys, DosGatewayRunsTheShellAndRedrawsTheMainScreen) {
  process.environment["SHELL"] = "/bin/bash";
  GotoXY(1, 3);
  WriteString("earlier output");
  Press(keys::kF10);
  ASSERT_EQ(process.runs.size(), 1u);
  EXPECT_EQ(process.runs[0].program, "/bin/bash");
  EXPECT_EQ(terminal.suspends, 1);
  EXPECT_EQ(terminal.resumes, 1);
  EXPECT_EQ(ScreenRow(24).substr(0, 15), "FTL0 MicroSat: ");
  EXPECT_EQ(ScreenRow(3).substr(0, 14), "earlier output");
  EXPECT_FALSE(ScreenShows("Type the EXIT command"));
  std::string sent = TakeTransmitted();
  // Monitoring is switched off before the shell takes the terminal and on again after it returns.
  EXPECT_EQ(sent,
            "\x03"
            "mon of\r\x03"
            "mon on\r");
}

TEST_F(CommandKeys, ExitDisconnectsAndEndsTheLoop) {
  Press(keys::kAltX);
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(TakeTransmitted(),
            "\x03"
            "Disconn\r");
}

}  // namespace

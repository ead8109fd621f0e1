/*
 * Drives CheckLink, which follows the modem lines, and HandleReceivedByte, which takes one byte,
 * and checks what they make of carrier changes and TNC text. The tests inject bytes and modem
 * status at virtual times, move the clock until they are due, then make the calls. Results are
 * read from gSession and gLinkState, the screen rows and the bytes sent. A byte goes to the packet
 * side or to the terminal depending on whether the session is connected when it is handled, so the
 * order of the two calls matters.
 */
#include "tnc/link_monitor.h"

#include <gtest/gtest.h>

#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "support/station_fixture.h"

namespace {

class LinkMonitor : public StationFixture {
 protected:
  // The TNC sends `text`; the main loop takes every byte of it.
  void Receive(const std::string& text) {
    serial.InjectAt(clock.NowMs(), text);
    // The clock has to move first: the loop below stops as soon as no byte is available, so it
    // must not start before the text is due.
    clock.DelayMs(static_cast<uint32_t>(text.size()) + 1);
    while (ByteAvailable()) HandleReceivedByte();
  }
  // Changes the DCD bit alone, leaving the other modem lines as they were, and lets CheckLink see
  // the change at once.
  void Carrier(bool on) {
    if (on) {
      serial.SetModemStatus(serial.ModemStatus() | kMsrDcd);
    } else {
      serial.SetModemStatus(serial.ModemStatus() & static_cast<uint8_t>(~kMsrDcd));
    }
    CheckLink();
  }
  // String index 55 is screen column 56, where the status field starts. Nine characters hold the
  // longest word expected here, DIRECTORY; shorter ones are padded with spaces.
  std::string LinkField() const { return ScreenRow(24).substr(55, 9); }
};

// The TNC raises the carrier the moment its connect text is out, and drops it right after the
// last bytes of the link: the main loop, one byte a pass, takes the whole text as text, the
// login as a packet, and the last packet before the link goes down.
TEST_F(LinkMonitor, CarrierAtTheSameMomentAsTheBytesKeepsItsPlace) {
  gSession.directoryRequested = true;
  const std::string login("\x05\x02\x56\x62\x9E\x5A\x04", 7);
  // One time stamp serves all five injections, so only the order in which they are queued says
  // which bytes lie inside the link.
  const uint64_t at = clock.NowMs();
  serial.InjectAt(at, "\r*** CONNECTED to PACSAT-12\r");
  serial.InjectModemStatusAt(at, kMsrCts | kMsrDcd);
  serial.InjectAt(at, login);
  serial.InjectModemStatusAt(at, kMsrCts);
  serial.InjectAt(at, "\r*** DISCONNECTED\r");
  clock.DelayMs(100);  // everything is in the ring before the loop looks
  std::string shown, packet;
  // The three texts make 53 bytes, so 200 passes are ample, and the loop still ends if a byte is
  // never delivered.
  for (int pass = 0; pass < 200; ++pass) {
    CheckLink();
    if (!ByteAvailable()) continue;
    // Read before the byte is handled, since handling it may change the session; this is the state
    // that decided where the byte went.
    const bool toPackets = gSession.connected;
    HandleReceivedByte();
    (toPackets ? packet : shown) += static_cast<char>(gLinkState.lastReceivedByte);
  }
  EXPECT_FALSE(gSession.connected);
  EXPECT_EQ(shown, "\r*** CONNECTED to PACSAT-12\r\r*** DISCONNECTED\r");
  EXPECT_EQ(packet, login);
  EXPECT_FALSE(gSession.loginTimeText.empty()) << "the login was handled";
  // The login started the pending directory request: its select command went out.
  std::string sent = TakeTransmitted();
  // Stops the test here if too little was sent, as the next line reads the second byte. Its mask
  // compares the low five bits and ignores the upper three.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[1] & 0x1F, 16);
}

TEST_F(LinkMonitor, CarrierWithoutAnOperationKeepsTheLinkField) {
  ShowStatusField(56, 24, 1, 22, "STANDBY  ", 0x0E);
  int bells = terminal.bells;
  Carrier(true);
  EXPECT_TRUE(gSession.connected);
  EXPECT_EQ(ScreenRow(1).substr(0, 36), "### CONNECTED to Microsat: PACSAT-12");
  EXPECT_EQ(LinkField(), "STANDBY  ");
  EXPECT_EQ(terminal.bells, bells + 1);  // the connect message sounds
}

TEST_F(LinkMonitor, CarrierShowsThePendingOperationUploadFirst) {
  gSession.directoryRequested = true;
  gLinkState.connectRequested = true;
  Carrier(true);
  EXPECT_EQ(LinkField(), "DIRECTORY");
  EXPECT_FALSE(gLinkState.connectRequested);
  Carrier(false);
  gSession.downloadRequested = true;
  // With download and upload both pending, the one field can show only one of them, so UPLOAD
  // proves that it takes precedence.
  gSession.uploadRequested = true;
  Carrier(true);
  EXPECT_EQ(LinkField(), "UPLOAD   ");
}

TEST_F(LinkMonitor, LinkDownEndsTheSession) {
  gSession.downloadRequested = true;
  Carrier(true);
  clock.DelayMs(1000);
  int bells = terminal.bells;
  // Taken just before the carrier drops, so the difference below is the time spent inside
  // CheckLink. The virtual clock makes an exact 610 ms testable.
  uint64_t start = clock.NowMs();
  Carrier(false);
  EXPECT_FALSE(gSession.connected);
  EXPECT_FALSE(gSession.downloadRequested);
  EXPECT_EQ(LinkField(), "STANDBY  ");
  EXPECT_EQ(VideoCell(56, 24).attribute, 0x0E);
  EXPECT_EQ(terminal.bells, bells + 1);
  EXPECT_EQ(clock.NowMs() - start, 610u);  // the session-end alert
}

TEST_F(LinkMonitor, TerminalModeDoesNotTrackTheLink) {
  gSession.terminalMode = true;
  Carrier(true);
  EXPECT_FALSE(gSession.connected);
  Receive("hello\r");
  EXPECT_TRUE(ScreenShows("hello"));
  Carrier(false);
  EXPECT_FALSE(gSession.connected);
  // The end of a tracked session writes STANDBY here; its absence shows that the carrier drop was
  // ignored too.
  EXPECT_EQ(LinkField().find("STANDBY"), std::string::npos);
}

TEST_F(LinkMonitor, BusyAndOpenLines) {
  const struct {
    bool connectRequested;
    const char* line;
    bool waiting;
  } busy[] = {
      {true, "SAT IS Busy\r", true},
      {false, "SAT IS Busy\r", false},
      {true, "*** PACSAT-12 BUSY\r", true},
      {true, "nothing to see\r", false},
  };
  for (const auto& c : busy) {
    // A fresh state keeps flags and a partly collected line from leaking from one case into the
    // next.
    gLinkState = LinkState{};
    gLinkState.connectRequested = c.connectRequested;
    // Puts a known word in the field, so that an ignored line is told from an accepted one:
    // CONNECT stays or WAITING replaces it, both seven letters long.
    ShowStatusField(56, 24, 1, 22, "CONNECT", 0x8E);
    Receive(c.line);
    EXPECT_EQ(gLinkState.waitingForOpen, c.waiting) << c.line;
    EXPECT_EQ(LinkField().substr(0, 7), c.waiting ? "WAITING" : "CONNECT") << c.line;
  }

  // The line must begin with "open " in either letter case, and nothing need follow the space. A
  // leading space or line feed, or OPENED without the space, does not count.
  const struct {
    const char* line;
    bool reconnects;
  } open[] = {
      {"open ABCD: hello\r", true}, {"OPEN \r", true},         {" OPEN ABCD:\r", false},
      {"OPENED\r", false},          {"\nOPEN ABCD:\r", false},
  };
  for (const auto& c : open) {
    gLinkState = LinkState{};
    gLinkState.connectRequested = true;
    gLinkState.waitingForOpen = true;
    // Discards earlier output, so that a connect command found below can only be the answer to
    // this line.
    TakeTransmitted();
    Receive(c.line);
    std::string sent = TakeTransmitted();
    EXPECT_EQ(sent.find("connect PACSAT-12\r") != std::string::npos, c.reconnects) << c.line;
    EXPECT_EQ(gLinkState.waitingForOpen, !c.reconnects) << c.line;
    EXPECT_TRUE(gLinkState.tncLine.empty());
  }
}

TEST_F(LinkMonitor, BytesBeforeTheCarrierGoToTheTerminal) {
  Receive("*** CONNECTED to PACSAT-12\r");
  EXPECT_TRUE(ScreenShows("*** CONNECTED to PACSAT-12"));
}

TEST_F(LinkMonitor, BellAndLineEnds) {
  GotoXY(1, 1);
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, \x07b would be the single character 0x7B.
  Receive(
      "a\x07"
      "b\r");
  EXPECT_EQ(ScreenRow(1).substr(0, 5), "a^Gb ");
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(WhereX(), 1);
  Receive("\r");
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(LinkMonitor, TypedBackspaceIsSentAndErases) {
  GotoXY(1, 1);
  SendTypedKey('a');
  SendTypedKey('b');
  SendTypedKey(0x08);
  EXPECT_EQ(TakeTransmitted(), "ab\x08");
  // After "ab" the cursor is in column 3; the backspace moves it to column 2 and blanks the b
  // there.
  EXPECT_EQ(ScreenRow(1).substr(0, 3), "a  ");
  EXPECT_EQ(WhereX(), 2);
}

}  // namespace

// The carrier may be reported after the satellite's first bytes (a network serial server
// polls the modem lines): what follows the TNC's connect text waits for it, a few seconds at
// most.
TEST_F(LinkMonitor, BytesAfterTheConnectTextWaitForTheCarrier) {
  const std::string login("\x05\x02\x56\x62\x9E\x5A\x04", 7);
  const struct {
    const char* name;
    const char* lineEnd;
    bool carrierComes;
  } cases[] = {
      {"carrier a second late", "\r", true},
      {"a TNC that ends its lines with CR LF", "\r\n", true},
      {"no carrier at all", "\r", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the session that the previous case may have left connected, so each case starts without
    // a carrier.
    Carrier(false);
    ClearWindow();
    gLinkState.connectRequested = true;
    Receive(std::string("*** CONNECTED to PACSAT-12") + c.lineEnd + login);
    EXPECT_TRUE(ScreenShows("*** CONNECTED to PACSAT-12"));
    EXPECT_FALSE(ScreenShows("\x05\x02V")) << "the login is not shown as TNC text";
    clock.DelayMs(1000);
    CheckLink();
    if (c.carrierComes) {
      Carrier(true);
      EXPECT_TRUE(ScreenShows("Logged in at 09:41:42  06-Mar-2018"));
      // Zero means no byte is left over from a partial packet. In the CR LF case it also shows
      // that the line feed was not taken as the start of the login.
      EXPECT_EQ(gPacketReceiver.count, 0);
    } else {
      EXPECT_FALSE(ScreenShows("\x05\x02V"));
      // A whole hold period on top of the second already passed takes the wait beyond its limit,
      // whenever in the burst it began.
      clock.DelayMs(kSessionStartHoldMs);
      CheckLink();
      EXPECT_TRUE(ScreenShows("\x05\x02V")) << "shown once the wait is over";
      EXPECT_FALSE(gSession.connected);
    }
  }
}

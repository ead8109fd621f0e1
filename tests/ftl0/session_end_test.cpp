// Once the program has decided to end a session, what the link still brings is no longer
// FTL0: the bytes that wait in the ring behind the packet that ended it, and those that arrive
// during the disconnect's prompt waits, are shown and never handled, and the TNC is told to
// disconnect once.
#include <gtest/gtest.h>

#include "console/command_keys.h"
#include "ftl0/download.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "serial/serial_port.h"
#include "store/directory_test_support.h"
#include "store/header_decoder.h"
#include "store/stamps.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"
#include "transfer_fixture.h"

namespace {

class SessionEndTest : public TransferFixture {
 protected:
  // Bytes from the TNC, all waiting in the ring at once.
  void Arrive(const std::string& bytes) {
    for (unsigned char byte : bytes) ASSERT_TRUE(serial.InjectNow(byte));
  }
  // The main loop's part: every waiting byte routed.
  void RouteAll() {
    while (ByteAvailable()) HandleReceivedByte();
  }
  void PressEscape() {
    terminal.PressAt(clock.NowMs(), keys::kEscape);
    HandleCommandKey();
  }
  int Disconnects() { return Count(serial.Transmitted(), "Disconn\r"); }

  // A download of 0x1A2B logged in, the partial file holding `partial`.
  void StartDownload(const std::string& partial) {
    WriteStationFile("1A2B.PDL", partial);
    ChooseDownload();
    ASSERT_TRUE(gSession.downloadRequested);
    RaiseCarrier();
    Arrive(LoginPacket());
    RouteAll();
    TakeTransmitted();
  }
  // A directory request for all files since 0 logged in.
  void StartDirectory() {
    WriteStationFile("ORTIME.ALL", "00000000\r\n");
    gSession.directoryRequested = true;
    gSession.selectAll = true;
    RequestStamp = LongToBytes(0);
    RaiseCarrier();
    Arrive(LoginPacket());
    RouteAll();
  }
};

TEST_F(SessionEndTest, PacketsAfterEscapeInADirectorySessionAreNotHandled) {
  const struct {
    const char* name;
    bool listComplete;  // the data end would end the list and send a new select
    std::string packet;
  } cases[] = {
      {"data end", true, Bytes("00 01")},
      {"select response", false, Packet(17, Bytes("03 00"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartDirectory();
    if (c.listComplete) {
      Arrive(Packet(17, Bytes("01 00")) + Packet(0, directory_test::UserHeader(0x501, 4000)));
      RouteAll();
    }
    ClearWindow();
    TakeTransmitted();
    int before = Disconnects();
    // The packet is on its way when the operator presses ESC.
    Arrive(c.packet);
    PressEscape();
    RouteAll();
    std::string sent = TakeTransmitted();
    EXPECT_EQ(sent.substr(sent.find("Disconn\r")), "Disconn\r") << "nothing after the disconnect";
    EXPECT_EQ(sent.find('\x10'), std::string::npos) << "no select";
    EXPECT_EQ(sent.find(std::string("\x04\x0F", 2)), std::string::npos) << "no directory command";
    EXPECT_EQ(Disconnects() - before, 1);
    EXPECT_FALSE(ScreenShows("Successful Directory Request"));
    EXPECT_FALSE(gTransferFiles.directoryOpen);
    EXPECT_EQ(ReadStationFile("ORTIME.ALL"), "00000000\r\n") << "the stamp waits for the link";
    DropCarrier();
    if (c.listComplete) {
      EXPECT_EQ(ReadStationFile("ORTIME.ALL"), StampFileText(4000) + "\r\n");
    }
    EXPECT_FALSE(gSession.directoryRequested);
  }
}

// In a directory exchange the server sends a select response while a select is answered, data
// and a data end while a block comes, a login at any time. A byte lost or added on the line
// shifts the framing, and the next header is then most often none of these: it ends the
// session, and the stamp stays where it was. Once seen: directory data that read as an empty
// select response, whose "Select List Empty" set the stamp to the PC clock.
TEST_F(SessionEndTest, DirectoryHeaderTheServerCannotSendThenEndsTheSession) {
  using directory_test::UserHeader;
  const std::string kError = "File Transfer Protocol Error: Unexpected response.";
  const std::string header1 = UserHeader(0x501, 4000), header2 = UserHeader(0x502, 3000);
  const std::string selected3 = Packet(17, Bytes("03 00")), selected2 = Packet(17, Bytes("02 00"));
  const std::string kStampBefore = "00000000\r\n";
  const struct {
    const char* name;
    std::string stream;  // after the login response
    bool ends;
    std::string stamp;  // ORTIME.ALL after the link; empty: not looked at
  } cases[] = {
      {"a select response inside a block", selected3 + Packet(0, header1) + Packet(17, ""), true,
       kStampBefore},
      {"a select response of no count", Packet(17, ""), true, kStampBefore},
      {"a select response of three bytes", Packet(17, Bytes("03 00 00")), true, kStampBefore},
      {"a data end before the select is answered", Bytes("00 01"), true, kStampBefore},
      {"data before the select is answered", Packet(0, header1), true, kStampBefore},
      {"an empty data packet", selected3 + Bytes("00 00"), true, kStampBefore},
      {"a download error inside a block", selected3 + Packet(0, header1) + Bytes("01 09 04"), true,
       kStampBefore},
      {"a login response of four bytes", selected3 + Packet(2, "abcd"), true, kStampBefore},
      // What a sound server sends: taken as before.
      {"a whole list", selected2 + Packet(0, header1) + Packet(0, header2) + Bytes("00 01"), false,
       StampFileText(4000) + "\r\n"},
      {"a second login response inside a block",
       selected2 + Packet(0, header1) + LoginPacket() + Packet(0, header2) + Bytes("00 01"), false,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)EraseFile("PACSAT.DIR");
    ClearSeenFileNumbers();
    StartDirectory();
    TakeTransmitted();
    ClearWindow();
    int before = Disconnects();
    Arrive(c.stream);
    RouteAll();
    const std::string sent = TakeTransmitted();
    EXPECT_EQ(ScreenShows(kError), c.ends);
    EXPECT_FALSE(ScreenShows("Select List Empty"));
    if (c.ends) {
      EXPECT_EQ(Disconnects() - before, 1);
      EXPECT_EQ(sent.find('\x10'), std::string::npos) << "no select";
    } else {
      EXPECT_EQ(Disconnects() - before, 0);
      EXPECT_NE(sent.find('\x10'), std::string::npos) << "a select follows";
      const std::vector<DirectoryEntry> stored =
          directory_test::Entries(ReadStationFile("PACSAT.DIR"));
      EXPECT_EQ(stored.size(), 2u) << "both headers are kept";
    }
    DropCarrier();
    if (!c.stamp.empty()) {
      EXPECT_EQ(ReadStationFile("ORTIME.ALL"), c.stamp);
    }
    ClearWindow();
  }
}

// Streams that once completed a wrong file, set a good one aside, or sent one disconnect per
// packet: an unexpected packet ends the session, and whatever follows it in the ring is only
// shown.
TEST_F(SessionEndTest, NothingAfterAProtocolErrorReachesTheDownload) {
  // The satellite's file, so that only the protocol error ends the session.
  const std::string file = FileContent(400);
  const struct {
    const char* name;
    std::string partial;
    std::string stream;
  } cases[] = {
      {"junk data and a data end after the error", "",
       Packet(0, file.substr(0, 8)) + Bytes("00 08") + Packet(0, "JUNK") + Packet(0, "JUNK") +
           Bytes("00 01") + Bytes("00 0B")},
      {"line noise that reads as a download error", file.substr(0, 300),
       Bytes("00 1F") + Bytes("01 09 04")},
      {"a burst of unexpected packets", file.substr(0, 300),
       Bytes("00 13 00 14 00 15 00 16 00 17 00 18 00 19 00 1A 00 1B 00 1C 00 1D 00 1E")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartDownload(c.partial);
    int before = Disconnects();
    Arrive(c.stream);
    RouteAll();
    EXPECT_EQ(Disconnects() - before, 1);
    EXPECT_EQ(TakeTransmitted().find(Bytes("01 0C 00")), std::string::npos) << "no acknowledgement";
    EXPECT_FALSE(ScreenShows("Download sussesfull."));
    EXPECT_FALSE(ScreenShows("Download Error"));
    DropCarrier();
    EXPECT_FALSE(StationFileExists("1A2B.DL"));
    EXPECT_FALSE(StationFileExists("1A2B.XDL"));
    std::string partial = ReadStationFile("1A2B.PDL");
    EXPECT_EQ(partial, file.substr(0, partial.size())) << "the partial file stays a prefix";
    EXPECT_GE(partial.size(), c.partial.size());
    ClearWindow();
  }
}

}  // namespace

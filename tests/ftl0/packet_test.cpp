// The packet receiver: framing by the header alone, every length up to 2047, dispatch by type and
// operation flag, the protocol-error report, and the bytes of every packet the client sends.
#include "ftl0/packet.h"

#include <gtest/gtest.h>

#include "ftl0/outgoing.h"
#include "screen/console.h"
#include "store/transfer_files.h"
#include "support/platform_fixture.h"
#include "transfer_fixture.h"

namespace {

class PacketTest : public TransferFixture {};

struct FramingCase {
  const char* header;
  int32_t length;
  uint16_t type;
};

TEST_F(PacketTest, HeaderGivesLengthAndTypeAndThePacketEndsExactlyAfterItsInfo) {
  const FramingCase cases[] = {
      {"00 01", 0, 1},         // data end: complete with its second byte
      {"05 02", 5, 2},         // login response: complete at the seventh byte
      {"10 20", 272, 0},       // 16 + 256 info bytes
      {"08 04", 8, 4},         // upload go, no upload pending
      {"03 31", 256 + 3, 17},  // select response, no directory pending
      {"FE E0", 2046, 0},      //
      {"FF E0", 2047, 0},      // the largest length the header can announce
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.header);
    ResetPacketReceiver();
    std::string packet = Bytes(c.header) + std::string(static_cast<size_t>(c.length), '\x11');
    for (size_t i = 0; i + 1 < packet.size(); ++i) {
      ReceivePacketByte(static_cast<uint8_t>(packet[i]));
      ASSERT_EQ(gPacketReceiver.count, i + 1);
    }
    ReceivePacketByte(static_cast<uint8_t>(packet.back()));
    EXPECT_EQ(gPacketReceiver.count, 0);
    EXPECT_EQ(gPacketReceiver.length, c.length);
    EXPECT_EQ(gPacketReceiver.type, c.type);
  }
}

TEST_F(PacketTest, LongestPacketsAreDataAndTheNextByteStartsAFreshPacket) {
  for (size_t length : {2046u, 2047u}) {
    SCOPED_TRACE(length);
    ResetPacketReceiver();
    ClearWindow();
    gSession.downloadRequested = true;
    gSession.downloadCommandSent = true;
    gSession.transferFileNumber = 0x1A2B;
    WriteStationFile("1A2B.PDL", "");
    ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), 0);
    std::string data = FileContent(length, static_cast<uint32_t>(length));
    Feed(Packet(0, data) + Bytes("00 01"));
    EXPECT_EQ(gPacketReceiver.count, 0);
    EXPECT_EQ(ReadStationFile("1A2B.DL"), data);
    gSession.downloadRequested = false;
    Feed(LoginPacket());
    EXPECT_TRUE(ScreenShows("Logged in at 09:41:42  06-Mar-2018"));
    CloseTransferFiles();
  }
}

TEST_F(PacketTest, DataOf272BytesGoesWholeToThePartialDownload) {
  gSession.downloadRequested = true;
  gSession.transferFileNumber = 0x1A2B;
  ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), 0);
  gSession.downloadCommandSent = true;
  std::string data = FileContent(272);
  Feed(Bytes("10 20") + data + Packet(0, "next"));  // written once the next one is whole
  EXPECT_EQ(gSession.downloadOffset, 272);
  CloseTransferFiles();
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), data);
}

TEST_F(PacketTest, PacketsWithoutTheirOperationAreConsumedWithoutEffect) {
  RaiseCarrier();
  std::string screen = TerminalText();
  TakeTransmitted();
  Feed(Packet(0, FileContent(100)));                  // data, no directory and no download
  Feed(Bytes("00 01"));                               // data end
  Feed(Packet(4, Bytes("C1 02 00 00 00 00 00 00")));  // upload go, no upload
  Feed(Packet(17, Bytes("03 00")));                   // select response, no directory
  EXPECT_EQ(gPacketReceiver.count, 0);
  EXPECT_EQ(TerminalText(), screen);
  EXPECT_EQ(TakeTransmitted(), "");
  EXPECT_FALSE(StationFileExists("2C1.PUL"));
  EXPECT_FALSE(StationFileExists("0.DL"));
}

struct ProtocolErrorCase {
  const char* header;
  const char* report;
};

TEST_F(PacketTest, ClientTypesAndUnknownTypesFromTheServerAreReportedAndDisconnected) {
  const ProtocolErrorCase cases[] = {
      {"00 08", "L: 0x0 R: 0x8"},    {"2A 03", "L: 0x2A R: 0x3"}, {"01 0C", "L: 0x1 R: 0xC"},
      {"04 0F", "L: 0x4 R: 0xF"},    {"00 10", "L: 0x0 R: 0x10"}, {"00 12", "L: 0x0 R: 0x12"},
      {"00 FF", "L: 0x700 R: 0x1F"},
  };
  for (const ProtocolErrorCase& c : cases) {
    SCOPED_TRACE(c.header);
    RaiseCarrier();  // each on a link of its own: the error ends the session on its link
    ClearWindow();
    TakeTransmitted();
    std::string header = Bytes(c.header);
    size_t length = static_cast<uint8_t>(header[0]) + 256u * (static_cast<uint8_t>(header[1]) >> 5);
    Feed(header + std::string(length, '\0'));
    std::string text = TerminalText();
    EXPECT_NE(text.find("File Transfer Protocol Error: Unexpected response.\n" +
                        std::string(c.report) + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
    DropCarrier();
  }
}

TEST_F(PacketTest, PacketArrivingWhileTheSessionEndsIsShownNotHandled) {
  RaiseCarrier();
  ClearWindow();
  // The link still brings a login response while the TNC is told to disconnect.
  bool injected = false;
  serial.onTransmit = [&](uint8_t byte) {
    if (byte == 0x03 && !injected) {
      injected = true;
      serial.InjectAt(clock.NowMs() + 5, LoginPacket());
    }
  };
  Feed(Bytes("00 08"));
  std::string text = TerminalText();
  EXPECT_NE(text.find("L: 0x0 R: 0x8"), std::string::npos) << text;
  EXPECT_EQ(text.find("Logged in at"), std::string::npos) << text;
  EXPECT_EQ(gPacketReceiver.count, 0);
  // The next link is a session again.
  DropCarrier();
  RaiseCarrier();
  Feed(LoginPacket());
  EXPECT_TRUE(ScreenShows("Logged in at 09:41:42  06-Mar-2018"));
}

TEST(DataHeaderTest, LengthInTheFirstByteAndItsHighBitsAboveTheType) {
  EXPECT_EQ(Hex(DataHeader(1)), "01 00");
  EXPECT_EQ(Hex(DataHeader(44)), "2C 00");
  EXPECT_EQ(Hex(DataHeader(128)), "80 00");
  EXPECT_EQ(Hex(DataHeader(272)), "10 20");
}

TEST(OutgoingPacketTest, EveryPacketByteForByte) {
  EXPECT_EQ(Hex(DownloadCommandPacket(0x1A2B, 0)), "09 08 2B 1A 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(DownloadCommandPacket(0x1A2B, 1000)), "09 08 2B 1A 00 00 E8 03 00 00 00");
  EXPECT_EQ(Hex(DownloadAcknowledgementPacket()), "01 0C 00");
  EXPECT_EQ(Hex(UploadCommandPacket(0, 300)), "08 03 00 00 00 00 2C 01 00 00");
  EXPECT_EQ(Hex(UploadCommandPacket(0x2C1, 300)), "08 03 C1 02 00 00 2C 01 00 00");
  EXPECT_EQ(Hex(DataEndPacket()), "00 01");
}

}  // namespace

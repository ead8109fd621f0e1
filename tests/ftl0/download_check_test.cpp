// Downloads checked against their own header: a file that fails is never named complete nor
// acknowledged, its bytes are kept aside under a free name, the operator is told in plain
// words, and the download is queued afresh; a header already wrong stops the pass at once.
#include "ftl0/download_check.h"

#include <gtest/gtest.h>

#include "ftl0/download.h"
#include "screen/console.h"
#include "store/transfer_files.h"
#include "transfer_fixture.h"

namespace {

class DownloadCheckTest : public TransferFixture {
 protected:
  // The satellite's file 0x1A2B: an 80-byte header, then its body.
  const std::string satelliteFile = FileContent(1500, 7);

  void StartAndLogIn() {
    ChooseDownload();
    ASSERT_TRUE(gSession.downloadRequested);
    RaiseCarrier();
    TakeTransmitted();
    Feed(LoginPacket());
  }
  // `bytes` from the server in packets of 200, then the data end.
  void Send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 200) Feed(Packet(0, bytes.substr(at, 200)));
    Feed(Bytes("00 01"));
  }
};

TEST_F(DownloadCheckTest, ABodyThatFailsItsChecksumIsKeptAsideAndFetchedAfresh) {
  std::string garbled = satelliteFile;
  garbled[900] ^= 0x20;  // same size, one byte changed on the line
  WriteStationFile("1A2B.PDL", "");
  StartAndLogIn();
  TakeTransmitted();
  Send(garbled);
  const std::string sent = TakeTransmitted();
  EXPECT_EQ(sent.find(Bytes("01 0C 00")), std::string::npos) << "never acknowledged";
  EXPECT_EQ(Count(sent, "Disconn\r"), 1);
  EXPECT_FALSE(StationFileExists("1A2B.DL"));
  EXPECT_FALSE(ScreenShows("Download sussesfull."));
  EXPECT_TRUE(ScreenShows("Download of 0x001A2B failed its check:"));
  EXPECT_TRUE(ScreenShows("does not hold: the body sums to 0x"));
  EXPECT_TRUE(ScreenShows("Its bytes are kept as 1A2B.BAD; the next download fetches it afresh."));
  EXPECT_EQ(ReadStationFile("1A2B.BAD"), garbled);
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "") << "queued afresh";
  DropCarrier();

  // The next download starts at 0 and ends in the satellite's file.
  StartAndLogIn();
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 00 00 00 00 00");
  Send(satelliteFile);
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
  EXPECT_EQ(Hex(TakeTransmitted()), "01 0C 00");
  EXPECT_EQ(ReadStationFile("1A2B.BAD"), garbled);
}

TEST_F(DownloadCheckTest, AHeaderShiftedByALostByteStopsThePassAtTheFirstPacket) {
  // The byte after the body offset item is lost: the header no longer ends where it says.
  const std::string shifted = satelliteFile.substr(0, 78) + satelliteFile.substr(79);
  WriteStationFile("1A2B.PDL", "");
  StartAndLogIn();
  TakeTransmitted();
  // The first packet is written, and judged, once the second has come whole.
  Feed(Packet(0, shifted.substr(0, 200)));
  Feed(Packet(0, shifted.substr(200, 200)));
  EXPECT_TRUE(ScreenShows("Download of 0x001A2B failed its check:"));
  EXPECT_TRUE(ScreenShows("the header does not end at its body offset of 80 bytes."));
  EXPECT_FALSE(gTransferFiles.downloadOpen);
  EXPECT_EQ(Count(TakeTransmitted(), "Disconn\r"), 1);
  EXPECT_EQ(ReadStationFile("1A2B.BAD"), shifted.substr(0, 200));
  // What the server sends on until the link goes is neither written nor answered.
  Send(shifted.substr(400));
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "");
  EXPECT_FALSE(StationFileExists("1A2B.DL"));
  EXPECT_EQ(TakeTransmitted(), "");
  // Told once more when the link is down, after whatever the link still brought.
  ClearWindow();
  DropCarrier();
  EXPECT_TRUE(ScreenShows("Download of 0x001A2B failed its check:"));
  EXPECT_TRUE(ScreenShows("Its bytes are kept as 1A2B.BAD; the next download fetches it afresh."));
}

TEST_F(DownloadCheckTest, AWrongPartialFileIsKeptAsideBeforeConnectingAndFetchedAfresh) {
  WriteStationFile("1A2B.PDL", "Not a satellite file at all");
  WriteStationFile("1A2B.BAD", "kept from an earlier pass");
  WriteStationFile("1A2B.D01", "and another");
  ChooseDownload();
  EXPECT_FALSE(gSession.downloadRequested);
  EXPECT_EQ(TakeTransmitted().find("connect"), std::string::npos);
  EXPECT_TRUE(ScreenShows("1A2B.PDL failed its check:"));
  EXPECT_TRUE(ScreenShows("no PACSAT file header: the file does not begin with 0xAA 0x55."));
  EXPECT_TRUE(ScreenShows("Its bytes are kept as 1A2B.D02; the next download fetches it afresh."));
  EXPECT_EQ(ReadStationFile("1A2B.D02"), "Not a satellite file at all");
  EXPECT_EQ(ReadStationFile("1A2B.BAD"), "kept from an earlier pass");
  EXPECT_EQ(ReadStationFile("1A2B.D01"), "and another");
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "");
  StartAndLogIn();
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 00 00 00 00 00");
  Send(satelliteFile);
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
}

TEST_F(DownloadCheckTest, WithEveryKeptNameTakenNothingIsMovedAndTheDownloadDoesNotStart) {
  WriteStationFile("1A2B.PDL", "Not a satellite file");
  WriteStationFile("1A2B.BAD", "");
  for (int n = 1; n <= 99; ++n) {
    WriteStationFile("1A2B.D" + std::string(n < 10 ? "0" : "") + std::to_string(n), "");
  }
  ChooseDownload();
  EXPECT_TRUE(ScreenShows("No free name to keep its bytes aside: 1A2B.PDL stays as it is."));
  EXPECT_FALSE(gSession.downloadRequested);
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "Not a satellite file");
  EXPECT_EQ(TakeTransmitted().find("connect"), std::string::npos);
}

}  // namespace

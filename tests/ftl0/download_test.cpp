// The download: choosing the file, the command with the resume offset, data appended as it
// arrives, the end of the file, the server's error and abort, and everything that can break a
// pass (a full disk, ESC, a lost link) leaving the partial file an exact prefix.
#include "ftl0/download.h"

#include <gtest/gtest.h>

#include "console/command_keys.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "serial/serial_port.h"
#include "store/transfer_files.h"
#include "support/platform_fixture.h"
#include "transfer_fixture.h"

namespace {

class DownloadTest : public TransferFixture {
 protected:
  // The satellite's file 0x1A2B.
  const std::string satelliteFile = FileContent(1500, 7);

  std::string DataPacket(size_t from, size_t size) {
    return Packet(0, satelliteFile.substr(from, size));
  }
  // The download key with a partial file there: connect, link up, login.
  void StartAndLogIn() {
    ChooseDownload();
    ASSERT_TRUE(gSession.downloadRequested);
    RaiseCarrier();
    TakeTransmitted();
    Feed(LoginPacket());
  }
  // The rest of the file from `from` in packets of 200, then the data end.
  void SendRest(size_t from) {
    for (size_t at = from; at < satelliteFile.size(); at += 200) Feed(DataPacket(at, 200));
    Feed(Bytes("00 01"));
  }
};

TEST_F(DownloadTest, TypedFileNumberStartsANewDownloadThatEndsAsTheCompleteFile) {
  terminal.TypeWhenShown("Enter file number: 0x", "xyz\r0\r1a2b\r");
  ChooseDownload();
  std::string commands = TakeTransmitted();
  EXPECT_LT(commands.find("mon of\r"), commands.find("mon on\r"));
  EXPECT_LT(commands.find("mon on\r"), commands.find("connect PACSAT-12\r"));
  EXPECT_TRUE(StationFileExists("1A2B.PDL"));
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "");
  EXPECT_EQ(gSession.downloadFileNumber, 0x1A2B);

  RaiseCarrier();
  TakeTransmitted();
  Feed(LoginPacket());
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 00 00 00 00 00");
  EXPECT_EQ(ScreenRow(5).substr(0, 33), "Initiating Download of <0x001A2B>");
  EXPECT_EQ(ScreenRow(6).substr(0, 16), "File Offset: 0x0");
  EXPECT_EQ(ScreenRow(7).substr(0, 28), "Received: 0          Bytes. ");
  EXPECT_EQ(WhereX(), 11);
  EXPECT_EQ(WhereY(), 7);

  Feed(DataPacket(0, 200));
  Feed(DataPacket(200, 56));
  Feed(DataPacket(256, 100));
  EXPECT_EQ(gSession.downloadOffset, 256);
  EXPECT_EQ(ScreenRow(7).substr(0, 28), "Received: 256        Bytes. ");
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 256))
      << "a packet is in the file, and counted, once the next one has come whole";

  SendRest(356);
  EXPECT_FALSE(StationFileExists("1A2B.PDL"));
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
  EXPECT_TRUE(ScreenShows("Download sussesfull."));
  EXPECT_EQ(Hex(TakeTransmitted()), "01 0C 00");

  Feed(Bytes("00 0B"));
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
}

TEST_F(DownloadTest, PartialFileIsResumedFromItsSize) {
  WriteStationFile("1A2B.PDL", satelliteFile.substr(0, 1000));
  StartAndLogIn();
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 E8 03 00 00 00");
  EXPECT_TRUE(ScreenShows("File Offset: 0x0003E8"));
  EXPECT_TRUE(ScreenShows("Received: 1000          Bytes."));
  SendRest(1000);
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
}

TEST_F(DownloadTest, CompletionKeepsTheOlderCompleteFileAsBackup) {
  WriteStationFile("1A2B.PDL", "");
  WriteStationFile("1A2B.DL", "older download");
  WriteStationFile("1A2B.BAK", "older backup");
  StartAndLogIn();
  SendRest(0);
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
  EXPECT_EQ(ReadStationFile("1A2B.BAK"), "older download");
}

TEST_F(DownloadTest, ServerErrorNamesTheCodeAndSetsTheFileAside) {
  WriteStationFile("1A2B.PDL", satelliteFile.substr(0, 300));
  StartAndLogIn();
  Feed(Bytes("01 09 04"));
  EXPECT_TRUE(ScreenShows("Download Error <ER_NO_SUCH_FILE_NUMBER>"));
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
  EXPECT_FALSE(StationFileExists("1A2B.PDL"));
  EXPECT_EQ(ReadStationFile("1A2B.XDL"), satelliteFile.substr(0, 300));

  // A server that keeps sending: nothing is reopened, written or named complete.
  Feed(DataPacket(300, 200));
  Feed(Bytes("00 01"));
  EXPECT_FALSE(StationFileExists("1A2B.PDL"));
  EXPECT_FALSE(StationFileExists("1A2B.DL"));
  EXPECT_EQ(ReadStationFile("1A2B.XDL"), satelliteFile.substr(0, 300));
  EXPECT_EQ(TakeTransmitted(), "") << "no acknowledgement for a file not received";
}

TEST_F(DownloadTest, ServerAbortKeepsThePartialFileForTheNextPass) {
  WriteStationFile("1A2B.PDL", "");
  StartAndLogIn();
  Feed(DataPacket(0, 200));
  Feed(Bytes("00 0A"));
  EXPECT_TRUE(ScreenShows("Download failed."));
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
  DropCarrier();
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 200));
}

TEST_F(DownloadTest, FullDiskStopsThePassAndTheNextPassResumesAtTheFileSize) {
  WriteStationFile("1A2B.PDL", "");
  StartAndLogIn();
  Feed(DataPacket(0, 200));
  Feed(DataPacket(200, 200));  // the first is written
  files->freeBytes = 50;       // the second does not fit
  Feed(DataPacket(400, 200));
  EXPECT_TRUE(ScreenShows("Disk drive is not ready."));
  EXPECT_TRUE(ScreenShows("1A2B.PDL: No space left on device"));
  EXPECT_FALSE(gTransferFiles.downloadOpen);
  EXPECT_EQ(gSession.downloadOffset, 200) << "bytes not in the file are not counted";
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
  std::string partial = ReadStationFile("1A2B.PDL");
  EXPECT_GE(partial.size(), 200u);
  EXPECT_EQ(partial, satelliteFile.substr(0, partial.size())) << "the file stays a prefix";

  Feed(DataPacket(600, 200));  // the server goes on until the link drops
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), partial);
  DropCarrier();

  files->freeBytes = -1;
  StartAndLogIn();
  EXPECT_EQ(Hex(TakeTransmitted()).substr(18, 11),
            Hex(Long(static_cast<uint32_t>(partial.size()))));
  SendRest(partial.size());
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
}

TEST_F(DownloadTest, EscapeClosesThePartialFileAtOnceAndLaterDataIsNotWritten) {
  WriteStationFile("1A2B.PDL", "");
  StartAndLogIn();
  Feed(DataPacket(0, 200));
  Feed(DataPacket(200, 200));  // kept until the next: ESC drops it
  terminal.PressAt(clock.NowMs(), keys::kEscape);
  HandleCommandKey();
  EXPECT_FALSE(gTransferFiles.downloadOpen);
  EXPECT_TRUE(gSession.downloadRequested) << "the flag stays set until the link goes";
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 200));
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);

  Feed(DataPacket(400, 200));
  Feed(Bytes("00 01"));
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 200));
  EXPECT_FALSE(StationFileExists("1A2B.DL")) << "a partial file is never named complete";
  EXPECT_EQ(TakeTransmitted(), "");
}

TEST_F(DownloadTest, LinkLostInsideAPacketKeepsOnlyPacketsFollowedByAWholeOne) {
  WriteStationFile("1A2B.PDL", "");
  StartAndLogIn();
  Feed(DataPacket(0, 200));
  Feed(DataPacket(200, 200));  // whole, but only a header follows it
  Feed(DataPacket(400, 200).substr(0, 150));
  DropCarrier();
  EXPECT_FALSE(gTransferFiles.downloadOpen);
  EXPECT_FALSE(gSession.downloadRequested);
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 200));
  // The next link starts a fresh packet; the next pass resumes at 200.
  StartAndLogIn();
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 C8 00 00 00 00");
  SendRest(200);
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
}

// The link is lost inside a packet and the TNC's notice, reaching the station before it sees
// the carrier go, fills the packet's rest. Whatever the text's next bytes read as, the packet
// it completed is never written.
TEST_F(DownloadTest, TncTextThatCompletesACutPacketIsNeverWritten) {
  const std::string notice = "\r*** DISCONNECTED\rcmd:";
  const struct {
    const char* name;
    size_t missing;  // bytes of the cut packet the notice fills
  } cases[] = {
      {"the text after it is no header", 10},           // "NN": type 14
      {"the text after it reads as a data header", 3},  // "* ": 298 data bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStationFile("1A2B.PDL", "");
    StartAndLogIn();
    Feed(DataPacket(0, 200));
    Feed(DataPacket(200, 200));
    std::string cut = DataPacket(400, 200);
    Feed(cut.substr(0, cut.size() - c.missing) + notice);
    DropCarrier();
    EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 400));
    ClearWindow();
  }
}

TEST_F(DownloadTest, UnusableNamesAreSkippedAndAnEmptyLineCancels) {
  WriteStationFile("0.PDL", "");
  WriteStationFile("ZZ.PDL", "");
  terminal.TypeWhenShown("Enter file number: 0x", "\r");
  ChooseDownload();
  EXPECT_TRUE(ScreenShows("WARNING: file_name <ZZ.PDL> is corrupt."));
  EXPECT_FALSE(ScreenShows("<0.PDL>"));
  EXPECT_FALSE(gSession.downloadRequested);
  std::string commands = TakeTransmitted();
  EXPECT_LT(commands.find("mon of\r"), commands.find("mon on\r"));
  EXPECT_NE(commands.find("mon on\r"), std::string::npos);
  EXPECT_EQ(commands.find("connect"), std::string::npos);
  EXPECT_FALSE(ScreenShows("DONWLOAD FILE")) << "the dialog window is closed";
}

TEST_F(DownloadTest, FirstUsablePartialFileInNameOrderIsTaken) {
  WriteStationFile("0.PDL", "");
  WriteStationFile("3F.PDL", "");
  WriteStationFile("1A2B.PDL", "");
  ChooseDownload();
  EXPECT_EQ(gSession.transferFileNumber, 0x1A2B);
  EXPECT_EQ(gSession.transferFileName, "1A2B.PDL");
  EXPECT_EQ(TakeTransmitted().find("mon of"), std::string::npos) << "no dialog";
  CloseTransferFiles();
}

TEST_F(DownloadTest, AQueuedNameWithLeadingZerosResumesUnderItsNumber) {
  WriteStationFile("01A2.PDL", satelliteFile.substr(0, 3));
  ChooseDownload();
  EXPECT_EQ(gSession.transferFileNumber, 0x1A2);
  EXPECT_EQ(gSession.downloadOffset, 3);
  CloseTransferFiles();
  EXPECT_EQ(ReadStationFile("1A2.PDL"), satelliteFile.substr(0, 3));
  EXPECT_FALSE(StationFileExists("01A2.PDL"));
}

TEST_F(DownloadTest, DataBeforeTheDownloadCommandIsNotTheFile) {
  WriteStationFile("1A2B.PDL", satelliteFile.substr(0, 100));
  ChooseDownload();
  RaiseCarrier();
  // Bytes that only look like a data packet and a data end, before the login.
  Feed(Packet(0, "TNC noise") + Bytes("00 01"));
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), satelliteFile.substr(0, 100));
  EXPECT_FALSE(StationFileExists("1A2B.DL"));
  EXPECT_TRUE(gTransferFiles.downloadOpen);
  Feed(LoginPacket());
  SendRest(100);
  EXPECT_EQ(ReadStationFile("1A2B.DL"), satelliteFile);
}

}  // namespace

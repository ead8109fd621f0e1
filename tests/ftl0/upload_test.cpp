// The upload: choosing the file, the command, the go with its number and offset, the pump's
// data packets and data end, and the server's acknowledgement, error and refusal; the link
// and ESC breaking off the pump.
#include "ftl0/upload.h"

#include <gtest/gtest.h>

#include "platform/doubles/virtual_clock.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "store/transfer_files.h"
#include "support/platform_fixture.h"
#include "transfer_fixture.h"

namespace {

// Notes at a virtual time whether the screen shows a text.
class ScreenSample : public Actor {
 public:
  ScreenSample(uint64_t atMs, std::string text) : atMs_(atMs), text_(std::move(text)) {}
  uint64_t NextEventMs() override { return done_ ? kNever : atMs_; }
  void RunUntil(uint64_t nowMs) override {
    // The result is latched: once `done_` is set, NextEventMs answers kNever, so a later redraw of
    // the screen cannot change `shown`.
    if (done_ || nowMs < atMs_) return;
    done_ = true;
    shown = ScreenShows(text_);
  }
  bool shown = false;

 private:
  uint64_t atMs_;
  std::string text_;
  bool done_ = false;
};

// Each test follows the upload's exchange: StartAndLogIn brings it to the upload command, UploadGo
// starts the pump, and TakeTransmitted takes what the station has sent since the last take.
class UploadTest : public TransferFixture {
 protected:
  // 300 bytes give two full packets of 128 and a short one of 44, so a single pump covers both
  // kinds.
  const std::string message = TextContent(300);

  // The file to send must be written before this call, because ChooseUpload picks it from the
  // station folder. What the carrier's rise sends is thrown away, so the next TakeTransmitted
  // begins with the upload command that answers the login.
  void StartAndLogIn() {
    ChooseUpload();
    ASSERT_TRUE(gSession.uploadRequested);
    RaiseCarrier();
    TakeTransmitted();
    Feed(LoginPacket());
  }
  std::string UploadGo(uint32_t fileNumber, uint32_t offset) {
    return Packet(4, Long(fileNumber) + Long(offset));
  }
};

TEST_F(UploadTest, NewFileGoesOutByteForByteAndEndsUnderTheServersNumber) {
  WriteStationFile("MSG.OUT", message);
  StartAndLogIn();
  EXPECT_TRUE(ScreenShows("Initiating upload of <MSG.OUT>"));
  // Length 8 and type 3, then two numbers with the low byte first: file number 0 for a file the
  // server has not numbered yet, and the size, 0x012C = 300.
  EXPECT_EQ(Hex(TakeTransmitted()), "08 03 00 00 00 00 2C 01 00 00");

  Feed(UploadGo(0x2C1, 0));
  std::string wire = TakeTransmitted();
  // Each packet starts with its length and type: 80 00 is 128 bytes of type 0, 2C 00 the remaining
  // 44, and 00 01 the empty data end of type 1.
  std::string expected = Bytes("80 00") + message.substr(0, 128) + Bytes("80 00") +
                         message.substr(128, 128) + Bytes("2C 00") + message.substr(256) +
                         Bytes("00 01");
  EXPECT_EQ(Hex(wire), Hex(expected));
  EXPECT_TRUE(ScreenShows("File number: 0002C1 Offset: 0"));
  EXPECT_TRUE(ScreenShows("Upload accepted."));
  // The count grew over two of the spaces before "File Size: ".
  EXPECT_TRUE(ScreenShows("Bytes to end: 300     File Size: 300"));
  // The go brings the file's number, so the file has left its operator's name for 2C1.PUL by the
  // time the pump is done. It becomes 2C1.UL only at the acknowledgement.
  EXPECT_FALSE(StationFileExists("MSG.OUT"));
  EXPECT_TRUE(StationFileExists("2C1.PUL"));
  EXPECT_FALSE(gTransferFiles.uploadOpen);

  Feed(Bytes("00 06"));
  EXPECT_TRUE(ScreenShows("Upload successful."));
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
  EXPECT_FALSE(StationFileExists("2C1.PUL"));
  EXPECT_EQ(ReadStationFile("2C1.UL"), message);
}

TEST_F(UploadTest, EveryByteIsPacedAndTheCountUpdatedInPlace) {
  WriteStationFile("MSG.OUT", message);
  StartAndLogIn();
  TakeTransmitted();
  uint64_t before = clock.NowMs();
  int countRow = 0;
  std::string countAtFirstHeader;
  // The screen row is copied while the first byte goes out, and later bytes return early; after
  // the pump the row would show only the final count.
  serial.onTransmit = [&](uint8_t) {
    if (!countAtFirstHeader.empty()) return;
    countRow = WhereY();
    countAtFirstHeader = ScreenRow(countRow);
  };
  Feed(UploadGo(0x2C1, 0));
  // Two header bytes for each packet, the data end, and a 1 ms pause after every byte.
  EXPECT_GE(clock.NowMs() - before, 300u + 3 * 2 + 2);
  // The count rises from the offset towards the size, whatever its label says. The 128th byte
  // fills the packet, which is sent before the count moves on from 127.
  EXPECT_EQ(countAtFirstHeader.substr(0, 37), "Bytes to end: 127     File Size: 300 ")
      << "the count follows each byte read, the packet goes out at its 128th";
}

// A .PUL file already has a number from an earlier go, so it is chosen before MSG.OUT and the
// command carries 0x2C1 (C1 02 00 00) instead of zero.
TEST_F(UploadTest, ContinuedFileStartsAtTheServersOffset) {
  WriteStationFile("MSG.OUT", "not this one");
  WriteStationFile("2C1.PUL", message);
  StartAndLogIn();
  EXPECT_EQ(gSession.transferFileName, "2C1.PUL");
  EXPECT_EQ(Hex(TakeTransmitted()), "08 03 C1 02 00 00 2C 01 00 00");
  Feed(UploadGo(0x2C1, 200));
  // From offset 200 there are 100 bytes left, 0x64, which fit one packet. The count starts at 200
  // and already has three digits, so it covers none of the seven spaces before "File Size: ".
  EXPECT_EQ(Hex(TakeTransmitted()), Hex(Bytes("64 00") + message.substr(200) + Bytes("00 01")));
  EXPECT_TRUE(ScreenShows("Bytes to end: 300       File Size: 300"));
  Feed(Bytes("00 06"));
  EXPECT_EQ(ReadStationFile("2C1.UL"), message);
  EXPECT_EQ(ReadStationFile("MSG.OUT"), "not this one");
}

// The sizes sit at the edges of a chunk: 256 must not end with an empty packet, 0 sends the data
// end alone, and 129 leaves one byte for a second packet.
TEST_F(UploadTest, PacketsAreWholeChunksWithNoEmptyOne) {
  const struct {
    size_t size;
    const char* headers;
  } cases[] = {{256, "80 00|80 00|"}, {0, ""}, {1, "01 00|"}, {129, "80 00|01 00|"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string content = TextContent(c.size);
    WriteStationFile("MSG.OUT", content);
    StartAndLogIn();
    TakeTransmitted();
    Feed(UploadGo(0x2C1, 0));
    std::string expected;
    size_t at = 0;
    // Each header takes five characters and a bar, hence the step of six. Its first byte alone
    // gives the length, as no chunk is longer than 128.
    for (const char* h = c.headers; *h != '\0'; h += 6) {
      std::string header = Bytes(std::string(h, 5));
      size_t n = static_cast<uint8_t>(header[0]);
      expected += header + content.substr(at, n);
      at += n;
    }
    EXPECT_EQ(Hex(TakeTransmitted()), Hex(expected + Bytes("00 01")));
    Feed(Bytes("00 06"));
    // The carrier falls so that the next size can start with a new link and login. The 2C1.UL of
    // one round must give way to that of the next, since the contents differ.
    DropCarrier();
    EXPECT_EQ(ReadStationFile("2C1.UL"), content);
  }
}

// Both answers come in place of a go: one byte of info, the error code, in a packet of type 7 for
// the refusal or type 5 for the error. The file moves from .PUL to .XUL, so it is not chosen
// again.
TEST_F(UploadTest, RefusalAndErrorSetTheFileAside) {
  const struct {
    const char* packet;
    const char* shown;
  } cases[] = {{"01 07 08", "Upload Reject: <ER_POORLY_FORMED_SEL>"},
               {"01 05 0C", "Upload Error <ER_FILE_COMPLETE>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packet);
    // Text left by the round before could otherwise satisfy this round's check.
    ClearWindow();
    WriteStationFile("2C1.PUL", message);
    StartAndLogIn();
    Feed(Bytes(c.packet));
    EXPECT_TRUE(ScreenShows(c.shown));
    EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
    EXPECT_FALSE(StationFileExists("2C1.PUL"));
    EXPECT_EQ(ReadStationFile("2C1.XUL"), message);
    DropCarrier();
  }
}

TEST_F(UploadTest, AnswersWithoutAnUploadMoveNoFile) {
  WriteStationFile("1A2B.PDL", "partial");
  WriteStationFile("1A2B.UL", "older upload");
  gSession.downloadRequested = true;
  // The pending download shares its number with the files on disk, so an answer that renamed by
  // number without an upload in progress would show up as a moved 1A2B file.
  gSession.transferFileNumber = 0x1A2B;
  ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), 0);
  RaiseCarrier();
  Feed(Bytes("00 06"));
  Feed(Bytes("01 07 08"));
  EXPECT_TRUE(ScreenShows("Upload successful."));
  EXPECT_TRUE(ScreenShows("Upload Reject: <ER_POORLY_FORMED_SEL>"));
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "partial");
  EXPECT_EQ(ReadStationFile("1A2B.UL"), "older upload");
  EXPECT_FALSE(StationFileExists("1A2B.XUL"));
  EXPECT_FALSE(StationFileExists("1A2B.BAK"));
  CloseTransferFiles();
}

TEST_F(UploadTest, LinkLostDuringThePumpSendsNoDataEnd) {
  WriteStationFile("MSG.OUT", message);
  StartAndLogIn();
  TakeTransmitted();
  int sent = 0;
  serial.onTransmit = [&](uint8_t) {
    // The 130th byte is the last of the first packet, two header bytes and 128 of data, so the
    // carrier falls exactly between two packets.
    if (++sent == 130) serial.SetModemStatus(serial.ModemStatus() & static_cast<uint8_t>(~kMsrDcd));
  };
  Feed(UploadGo(0x2C1, 0));
  std::string wire = TakeTransmitted();
  EXPECT_EQ(Hex(wire), Hex(Bytes("80 00") + message.substr(0, 128)))
      << "the chunk being gathered is not sent";
  EXPECT_FALSE(gSession.connected);
  EXPECT_FALSE(gSession.uploadRequested);
  // The whole file stays under its numbered name, where a later upload finds it and can continue.
  EXPECT_EQ(ReadStationFile("2C1.PUL"), message);
}

TEST_F(UploadTest, EscapeDuringThePumpStopsItWithoutADataEnd) {
  WriteStationFile("MSG.OUT", message);
  StartAndLogIn();
  TakeTransmitted();
  // A count of 200 falls while the second packet, bytes 129 to 256, is being gathered, so ESC
  // arrives with one packet sent and the next incomplete.
  terminal.PressWhenShown("Bytes to end: 200", keys::kEscape);
  Feed(UploadGo(0x2C1, 0));
  std::string wire = TakeTransmitted();
  // Ctrl-C marks the switch to the TNC's command mode; everything before it is what the pump sent.
  size_t command = wire.find('\x03');
  ASSERT_NE(command, std::string::npos);
  EXPECT_EQ(Hex(wire.substr(0, command)), Hex(Bytes("80 00") + message.substr(0, 128)))
      << "the first packet went out, nothing after ESC";
  EXPECT_EQ(wire.find(Bytes("00 01")), std::string::npos);
  // The operator's abort is no disk failure, and it disconnects once.
  EXPECT_FALSE(ScreenShows("Disk drive is not ready."));
  EXPECT_EQ(Count(wire, "Disconn\r"), 1);
  EXPECT_FALSE(gTransferFiles.uploadOpen);
  EXPECT_EQ(ReadStationFile("2C1.PUL"), message);
  // An upload go that comes after ESC does not send the file again.
  Feed(UploadGo(0x2C1, 0));
  EXPECT_EQ(TakeTransmitted(), "");
}

// A .PUL name must be a hexadecimal number other than zero, because zero stands for a new file in
// the command. 0.PUL is passed over silently, XYZ.PUL with a warning.
TEST_F(UploadTest, PulFilesComeBeforeOutFilesAndUnusableNamesAreSkipped) {
  WriteStationFile("A.OUT", "new");
  WriteStationFile("0.PUL", "zero");
  WriteStationFile("XYZ.PUL", "corrupt");
  ChooseUpload();
  EXPECT_TRUE(ScreenShows("WARNING: file_name <XYZ.PUL> is corrupt."));
  EXPECT_FALSE(ScreenShows("<0.PUL>"));
  EXPECT_EQ(gSession.transferFileName, "A.OUT");
  EXPECT_EQ(gSession.transferFileNumber, 0);
  CloseTransferFiles();
  WriteStationFile("1A2.PUL", "continued");
  ChooseUpload();
  EXPECT_EQ(gSession.transferFileName, "1A2.PUL");
  EXPECT_EQ(gSession.transferFileNumber, 0x1A2);
  CloseTransferFiles();
}

TEST_F(UploadTest, NothingToUploadIsShownForOneSecondAndNothingConnects) {
  // ChooseUpload returns only after the window has closed, so the samples are taken from inside
  // the clock at 900 ms, within the second it stays open.
  ScreenSample during(clock.NowMs() + 900, "No <xxxxxx.out> files to upload. ");
  ScreenSample title(clock.NowMs() + 900, "UPLOAD FILE");
  clock.AddActor(&during);
  clock.AddActor(&title);
  uint64_t before = clock.NowMs();
  ChooseUpload();
  // The samples are locals of this test, so the clock must let go of them before they are
  // destroyed.
  clock.RemoveActor(&during);
  clock.RemoveActor(&title);
  EXPECT_TRUE(during.shown);
  EXPECT_TRUE(title.shown);
  EXPECT_GE(clock.NowMs() - before, 1000u);
  EXPECT_FALSE(ScreenShows("No <xxxxxx.out>")) << "the window is closed again";
  EXPECT_FALSE(gSession.uploadRequested);
  EXPECT_EQ(TakeTransmitted(), "");
}

}  // namespace

// The login response: the login time as text, the server version from the flags, and the
// first command of the pending operation, on every login of the link.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ftl0/session.h"
#include "screen/console.h"
#include "store/transfer_files.h"
#include "support/platform_fixture.h"
#include "transfer_fixture.h"

namespace {

class LoginTest : public TransferFixture {};

TEST_F(LoginTest, ServerVersionIsTheLowTwoBitsOfTheFlags) {
  // Each row sets bits beyond the version or leaves them clear, so a decoder that used the whole
  // byte would fail: 0x0B is binary 1011 and gives 3, while 0x04 has both low bits clear and gives
  // 0.
  const struct {
    uint8_t flags;
    int version;
  } cases[] = {{0x0B, 3}, {0x04, 0}, {0x01, 1}, {0xFE, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ClearWindow();
    // Four zero time bytes and one flags byte make the five info bytes of a full login response.
    Feed(Packet(2, Long(0) + std::string(1, static_cast<char>(c.flags))));
    EXPECT_EQ(gSession.serverVersion, c.version);
    EXPECT_EQ(ScreenRow(1).substr(0, 35), "Logged in at 00:00:00  01-Jan-1970 ");
    // The space after the digit is compared too, so a version printed with more digits would fail.
    EXPECT_EQ(ScreenRow(2).substr(0, 40),
              "FILE TRANSFER protocol server version " + std::to_string(c.version) + " ");
  }
}

// "2018-03-06 09:41:42" as the login text "09:41:42  06-Mar-2018".
std::string LoginText(const std::string& date, const std::string& time) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = std::stoi(date.substr(5, 2));
  return time + "  " + date.substr(8, 2) + "-" + kMonths[month - 1] + "-" + date.substr(0, 4);
}

TEST_F(LoginTest, RealServerLoginsDecodeToTheirCapturedTimes) {
  std::string fixtures = SharedFixturesFolder();
  if (fixtures.empty()) GTEST_SKIP() << "no shared fixtures";
  std::ifstream in(fixtures + "/ftl0-server-packets-falconsat3.txt");
  ASSERT_TRUE(in);
  std::string line;
  int logins = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    // Column 6 holds the packet type, where 2 is a login response; column 5 holds the packet as
    // hex and column 9 its decoded text, hence at least ten columns.
    if (fields.size() < 10 || fields[6] != "2") continue;
    SCOPED_TRACE(line);
    // "login time 1520329302 (2018-03-06 09:41:42 UTC), flags 0x04"
    const std::string& decoded = fields[9];
    size_t open = decoded.find('(');
    ASSERT_NE(open, std::string::npos);
    // The date takes ten characters after the parenthesis; the time starts at offset 12, past the
    // space between them.
    std::string expected = LoginText(decoded.substr(open + 1, 10), decoded.substr(open + 12, 8));
    ClearWindow();
    Feed(Bytes(fields[5]));
    EXPECT_EQ(gPacketReceiver.count, 0);
    EXPECT_EQ(gSession.loginTimeText, expected);
    EXPECT_EQ(gSession.serverVersion, 0);
    EXPECT_EQ(ScreenRow(1).substr(0, 13 + expected.size()), "Logged in at " + expected);
    ++logins;
  }
  // Without this, a capture file with no login rows would pass having checked nothing.
  EXPECT_GT(logins, 0);
}

TEST_F(LoginTest, ShortLoginReadsItsMissingBytesAsZero) {
  gPacketReceiver.buffer[5] = 0xFF;  // left over from an earlier packet
  gPacketReceiver.buffer[7] = 0xFF;
  // Two info bytes give the time 0x0101, or 257 seconds, which is 00:04:17; the 0xFF values left
  // in the buffer must not reach the time or the version.
  Feed(Bytes("02 02 01 01"));
  EXPECT_EQ(gSession.loginTimeText, "00:04:17  01-Jan-1970");
  EXPECT_EQ(gSession.serverVersion, 0);
  Feed(Bytes("00 02"));
  EXPECT_EQ(gSession.loginTimeText, "00:00:00  01-Jan-1970");
}

TEST_F(LoginTest, WithoutAnOperationOnlyTheLoginLinesAreShown) {
  RaiseCarrier();
  // Empties the transmit record after the carrier rises, so the next read holds only what the
  // login caused.
  TakeTransmitted();
  Feed(LoginPacket());
  EXPECT_EQ(TakeTransmitted(), "");
  EXPECT_TRUE(ScreenShows("FILE TRANSFER protocol server version 0"));
}

TEST_F(LoginTest, EveryLoginOfTheLinkSendsTheDownloadCommandAgain) {
  gSession.downloadRequested = true;
  gSession.transferFileNumber = 0x1A2B;
  const std::string file = FileContent(1024);
  // The partial file's 1000 bytes are the resume offset, 0x3E8, sent low byte first as E8 03 00
  // 00.
  WriteStationFile("1A2B.PDL", file.substr(0, 1000));
  ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), 0);
  RaiseCarrier();
  TakeTransmitted();
  Feed(LoginPacket());
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 E8 03 00 00 00");
  // A data packet is written once the next one is whole, so the second login must still count
  // these 24 bytes: 1000 + 24 is 1024, sent as 00 04.
  Feed(Packet(0, file.substr(1000, 24)));
  Feed(LoginPacket());
  EXPECT_EQ(Hex(TakeTransmitted()), "09 08 2B 1A 00 00 00 04 00 00 00") << "resumed at 1024";
  CloseTransferFiles();
}

TEST_F(LoginTest, UploadPendingSendsOnlyTheUploadCommand) {
  WriteStationFile("MSG.OUT", TextContent(300));
  gSession.transferFileName = "MSG.OUT";
  gSession.transferFileNumber = 0;
  ASSERT_TRUE(OpenUploadFile("MSG.OUT"));
  gSession.uploadRequested = true;
  RaiseCarrier();
  TakeTransmitted();
  Feed(LoginPacket());
  // File number 0 fills the first four info bytes, then the length 300, 0x12C, follows as 2C 01 00
  // 00. The exact match also rules out a download command beside it.
  EXPECT_EQ(Hex(TakeTransmitted()), "08 03 00 00 00 00 2C 01 00 00");
  EXPECT_TRUE(ScreenShows("Initiating upload of <MSG.OUT>"));
  CloseTransferFiles();
}

}  // namespace

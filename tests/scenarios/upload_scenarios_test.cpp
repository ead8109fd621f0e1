// Uploads through the simulated TNC and satellite: a new file whose bytes on the link are
// exactly the packets of the protocol and which the server then holds unchanged; an upload broken
// off and continued from the server's offset; the server's refusal and error.
#include <gtest/gtest.h>

#include "support/upload_file.h"
#include "transfer_scenario.h"

namespace {

class UploadScenario : public TransferScenario {
 protected:
  const SimFile* ServerFile(uint32_t number) {
    for (const SimFile& file : World().store.files) {
      if (file.number == number) return &file;
    }
    return nullptr;
  }
  static std::string Long(size_t value) {
    return LittleEndianBytes(static_cast<uint32_t>(value), 4);
  }
  static std::string Header(uint16_t type, size_t length) {
    return {static_cast<char>(length & 0xFF), static_cast<char>(((length >> 8) << 5) | type)};
  }
  // The data packets of `content` from `offset`, then the data end.
  static std::string DataPackets(const std::string& content, size_t offset) {
    std::string packets;
    for (size_t at = offset; at < content.size(); at += 128) {
      std::string chunk = content.substr(at, 128);
      packets += Header(0, chunk.size()) + chunk;
    }
    return packets + Header(1, 0);
  }
  // A file the server takes, its body binary with XON, XOFF and bytes that look like packet
  // headers.
  const std::string body = SeededBytes(300, 11) + std::string("\x11\x13\x00\x01", 4);
  const std::string message = UploadFile(body);
};

TEST_F(UploadScenario, NewFileGoesOutByteForByteAndTheServerHoldsIt) {
  const std::string content = message;
  WriteStationFile("MSG.OUT", content);
  sim.nextFileNumber = 0x2C1;
  PressEachPass(keys::kF3, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  std::string expected =
      std::string("\x08\x03\x00\x00\x00\x00", 6) + Long(content.size()) + DataPackets(content, 0);
  EXPECT_EQ(World().tnc.transparentBytes, expected);
  EXPECT_EQ(World().stats.uploadsCompleted, 1u);
  const SimFile* held = ServerFile(0x2C1);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->body == body);
  EXPECT_FALSE(StationFileExists("MSG.OUT"));
  EXPECT_FALSE(StationFileExists("2C1.PUL"));
  EXPECT_TRUE(ReadStationFile("2C1.UL") == content);
  EXPECT_TRUE(AnyIdleScreenShows("Upload successful."));
}

TEST_F(UploadScenario, BrokenOffUploadIsContinuedFromTheServersOffset) {
  WriteStationFile("MSG.OUT", message);
  sim.nextFileNumber = 0x2C1;
  // ESC in the middle of the first pass's pump.
  std::vector<size_t> held;  // what the server holds of the upload at each idle moment
  PressEachPass(
      keys::kF3, 2, [this] { return StationFileExists("2C1.UL"); },
      [this, &held] {
        for (const SimPartialUpload& partial : World().store.partialUploads) {
          if (partial.number == 0x2C1) held.push_back(partial.bytes.size());
        }
      },
      [this](int pass) {
        if (pass != 1) return;
        terminal.PressWhen([] { return ScreenShows("Bytes to end: 150"); }, keys::kEscape);
      });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_GE(World().stats.links, 2u);
  ASSERT_EQ(held.size(), 1u) << "the first pass left a partial upload on the server";
  EXPECT_GT(held[0], 0u);
  EXPECT_LT(held[0], message.size());
  const SimFile* file = ServerFile(0x2C1);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->body == body);
  EXPECT_TRUE(ReadStationFile("2C1.UL") == message);
  // The second pass continued the file the server had begun under the same number.
  EXPECT_NE(World().tnc.transparentBytes.find(std::string("\x08\x03\xC1\x02\x00\x00", 6)),
            std::string::npos);
}

TEST_F(UploadScenario, ContinuationStartsAtTheOffsetTheServerHolds) {
  WriteStationFile("2C1.PUL", message);
  SimPartialUpload partial;
  partial.number = 0x2C1;
  partial.length = static_cast<uint32_t>(message.size());
  partial.bytes = message.substr(0, 200);
  sim.partialUploads = {partial};
  PressEachPass(keys::kF3, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  std::string command = std::string("\x08\x03\xC1\x02\x00\x00", 6) + Long(message.size());
  EXPECT_EQ(World().tnc.transparentBytes, command + DataPackets(message, 200));
  const SimFile* held = ServerFile(0x2C1);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->body == body);
  EXPECT_TRUE(ReadStationFile("2C1.UL") == message);
}

TEST_F(UploadScenario, PlainTextIsRefusedForWantOfAHeaderAndSetAside) {
  const std::string text = "Hello, this file has no PACSAT header.\r\n";
  WriteStationFile("MSG.OUT", text);
  PressEachPass(keys::kF3, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows("Upload Reject: <ER_NO_PFH>"));
  EXPECT_EQ(World().stats.uploadsCompleted, 0u);
  EXPECT_TRUE(World().store.partialUploads.empty());
  std::vector<std::string> setAside;
  for (const std::string& name : files->List()) {
    EXPECT_FALSE(name.ends_with(".OUT") || name.ends_with(".PUL")) << name;
    if (name.ends_with(".XUL")) setAside.push_back(name);
  }
  ASSERT_EQ(setAside.size(), 1u);
  EXPECT_EQ(ReadStationFile(setAside[0]), text);
}

// The refusal answers the upload command, the error the data end.
class ServerAnswer : public UploadScenario,
                     public ::testing::WithParamInterface<std::tuple<bool, int, const char*>> {};

TEST_P(ServerAnswer, SetsTheFileAsideAsXulKeepingAnOlderOne) {
  auto [refusal, code, shown] = GetParam();
  WriteStationFile("2C1.PUL", message);
  WriteStationFile("2C1.XUL", "an earlier refusal of 2C1");
  WriteStationFile("2C1.BAK", "a backup from before");
  SimPartialUpload partial;
  partial.number = 0x2C1;
  partial.length = static_cast<uint32_t>(message.size());
  sim.partialUploads = {partial};
  if (refusal) {
    sim.faults.uploadRefusal = {code, 0};
  } else {
    sim.faults.uploadError = {code, 0};
  }
  PressEachPass(keys::kF3, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows(shown));
  EXPECT_FALSE(StationFileExists("2C1.PUL"));
  EXPECT_TRUE(ReadStationFile("2C1.XUL") == message);
  EXPECT_EQ(ReadStationFile("2C1.BAK"), "an earlier refusal of 2C1");
  EXPECT_EQ(ReadStationFile("2C1.B01"), "a backup from before");
  EXPECT_EQ(ServerFile(0x2C1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ServerAnswer,
    ::testing::Values(std::make_tuple(true, 8, "Upload Reject: <ER_POORLY_FORMED_SEL>"),
                      std::make_tuple(false, 16, "Upload Error <ER_BODY_CHECK>")));

// The pump gives the TNC the file far faster than a 1200 bit/s uplink carries it, and the
// server answers only once it holds it all: that wait is not a silent link.
TEST_F(UploadScenario, ALongUploadOnASlowUplinkIsNotCutShort) {
  const std::string content = UploadFile(SeededBytes(20000, 12));
  WriteStationFile("BIG.OUT", content);
  sim.radioBitsPerSecond = 1200;
  sim.nextFileNumber = 0x2C1;
  PressEachPass(keys::kF3, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_FALSE(AnyIdleScreenShows("Nothing from"));
  EXPECT_TRUE(AnyIdleScreenShows("Upload successful."));
  EXPECT_TRUE(ReadStationFile("2C1.UL") == content);
}

// New files refused at their command: the server never numbered them, so each keeps its own
// name, and a name used again moves the earlier refusal aside instead of erasing it.
TEST_F(UploadScenario, RefusalsInARowKeepEveryFile) {
  sim.faults.uploadRefusal = {9, 0};
  const std::string contents[] = {"first message", "second message", "third message"};
  int idle = 0;
  PressEachPass(
      keys::kF3, 3, [] { return false; },
      [this, &idle, &contents] {
        if (idle < 3) WriteStationFile("MSG.OUT", contents[idle]);
        ++idle;
      });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows("Upload Reject: <ER_ALREADY_LOCKED>"));
  EXPECT_FALSE(StationFileExists("MSG.OUT"));
  EXPECT_FALSE(StationFileExists("0.XUL"));
  EXPECT_EQ(ReadStationFile("MSG.XUL"), contents[2]);
  EXPECT_EQ(ReadStationFile("MSG.BAK"), contents[1]);
  EXPECT_EQ(ReadStationFile("MSG.B01"), contents[0]);
}

}  // namespace

// Whole passes with flow control towards the TNC: an upload that the TNC holds with CTS for
// longer than a few seconds, a TNC switched off at start-up, and binary data with XON and XOFF
// bytes received under software flow control. A byte the TNC holds back is never sent; the
// program stays in the operator's hands meanwhile.
#include <gtest/gtest.h>

#include <set>

#include "support/upload_file.h"
#include "transfer_scenario.h"

namespace {

constexpr const char* kHoldNotice = "The TNC holds the line (CTS low)";

constexpr const char* kGiveUpNotice = "Nothing goes to the TNC until it releases the line";

// Notes which of its texts the screen has shown at any moment of the pass.
class ScreenWatcher : public Actor {
 public:
  explicit ScreenWatcher(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  uint64_t NextEventMs() override { return kNever; }
  void RunUntil(uint64_t) override {
    for (const std::string& text : texts_) {
      if (ScreenShows(text)) seen.insert(text);
    }
  }
  std::set<std::string> seen;

 private:
  std::vector<std::string> texts_;
};

class FlowControlScenario : public TransferScenario {
 protected:
  void SetUp() override {
    TransferScenario::SetUp();
    clock.AddActor(&watcher);
  }
  void TearDown() override {
    clock.RemoveActor(&watcher);
    TransferScenario::TearDown();
  }
  bool Shown(const std::string& text) const { return watcher.seen.count(text) != 0; }
  ScreenWatcher watcher{{kHoldNotice, kGiveUpNotice, "The TNC holds the line (XOFF received)"}};
};

TEST_F(FlowControlScenario, UploadHeldByCtsForTenSecondsArrivesWhole) {
  station.flow = "H";
  const std::string body = SeededBytes(2000, 4);
  const std::string content = UploadFile(body);
  WriteStationFile("MSG.OUT", content);
  sim.nextFileNumber = 0x2C1;
  sim.faults.ctsHolds = {{1, 700, 10000}};  // in the middle of the data
  PressEachPass(keys::kF3, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.bytesWhileCtsLow, 0u) << "a byte went out while CTS was low";
  EXPECT_EQ(World().stats.uploadsCompleted, 1u);
  ASSERT_EQ(World().store.files.size(), 1u);
  EXPECT_TRUE(World().store.files[0].body == body);
  EXPECT_TRUE(StationFileExists("2C1.UL"));
  EXPECT_TRUE(Shown(kHoldNotice));
  EXPECT_FALSE(Shown(kGiveUpNotice));
}

// Start-up with a TNC that is switched off: the hold is shown, ESC gives up what waits, and the
// program is the operator's again; nothing was sent into the dead line.
TEST_F(FlowControlScenario, SwitchedOffTncIsGivenUpWithEscape) {
  station.flow = "H";
  sim.faults.ctsAbsent = true;
  terminal.PressWhenShown(kHoldNotice, keys::kEscape);
  QuitWhenIdle();
  RunStation({}, 120000);
  ASSERT_TRUE(failure.empty());
  EXPECT_FALSE(exited);
  EXPECT_EQ(World().stats.bytesWhileCtsLow, 0u);
  EXPECT_EQ(World().stats.bytesFromStation, 0u);
  EXPECT_TRUE(Shown(kGiveUpNotice));
  EXPECT_LT(clock.NowMs(), 60000u) << "start-up and the end took seconds, not minutes";
}

// Under software flow control the received stream of a session is binary data: its XON and
// XOFF bytes are kept in the file and hold nothing the program sends.
TEST_F(FlowControlScenario, SoftwareFlowTakesXonAndXoffInADownloadAsData) {
  station.flow = "S";
  SimFile file = SatelliteFile(0x1A2B, 3000, 9);
  file.body += std::string(20, '\x13') + std::string(20, '\x11');
  sim.files = {file};
  WriteStationFile("1A2B.PDL", "");
  PressEachPass(keys::kF2, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  ASSERT_TRUE(StationFileExists("1A2B.DL"));
  EXPECT_TRUE(ReadStationFile("1A2B.DL") == FileContents(sim.files[0]));
  EXPECT_FALSE(Shown("The TNC holds the line (XOFF received)"));
}

}  // namespace

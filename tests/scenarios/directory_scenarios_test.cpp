// Directory requests through the simulated TNC and satellite: every kind of selection over a
// store of a few hundred files, each header listed and kept once in the satellite's directory
// file, the stamps of the kinds kept apart, an empty selection, and a list cut short by a lost
// link or a full disk.
// Each runs with directory blocks that end after whole headers and with blocks that end
// anywhere, a header beginning in one block and ending in a later one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/scrollback.h"
#include "screen/keys.h"
#include "store/directory_test_support.h"
#include "store/stamps.h"
#include "support/scenario.h"

namespace {

using directory_test::Entries;

SimFile SatelliteFile(uint32_t number, int64_t uploadTime, const std::string& destination) {
  SimFile file;
  file.number = number;
  file.name = "MSG" + std::to_string(number % 100000);
  file.name.resize(8, ' ');
  file.extension = "TXT";
  file.source = "G0ABC";
  file.destination = destination;
  file.uploadTime = static_cast<uint32_t>(uploadTime);
  file.createTime = file.uploadTime;
  file.modifyTime = file.uploadTime;
  file.title = "Message " + std::to_string(number);
  file.body = "body of " + std::to_string(number);
  return file;
}

class DirectoryScenario : public ScenarioFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    sim.splitHeadersAcrossBlocks = GetParam();
    // No flow control at the station, so the TNC passes XON and XOFF as data.
    sim.softwareFlow = false;
    sim.radioBitsPerSecond = 9600;
    // Every kind asks for everything since 1970 at first.
    for (const char* name : {kStampFileAll, kStampFilePersonal, kStampFileBulletin}) {
      WriteStationFile(name, "00000000\r\n");
    }
  }

  // One directory request per pass, each scripted by its function once the station is idle;
  // then the exit key.
  void Passes(std::vector<std::function<void()>> passes) {
    passes_ = std::move(passes);
    terminal.DoWhen(IdleAgain, [this] { NextPass(); });
  }
  // F1 and the kind's key in the dialog.
  void Request(KeyCode kind) {
    terminal.PressWhen([] { return true; }, keys::kF1);
    terminal.PressWhenShown("[A]ll, [B]ulletin", kind);
  }

  void TearDown() override {
    clock.RemoveActor(&probe);
    ScenarioFixture::TearDown();
  }

  // The content of a station file when a text first shows (apart from the key script).
  void FileWhenShown(const std::string& text, const std::string& name, std::string& into) {
    if (!probeAdded_) clock.AddActor(&probe);
    probeAdded_ = true;
    probe.When(text, [this, name, &into] { into = ReadStationFile(name); });
  }
  directory_test::ShownProbe probe;

  int32_t StampIn(const std::string& name) {
    std::string text = ReadStationFile(name);
    return static_cast<int32_t>(std::stoul(text.substr(0, 8), nullptr, 16));
  }

  std::vector<int32_t> StoredNumbers() {
    std::vector<int32_t> numbers;
    for (const DirectoryEntry& e : Entries(ReadStationFile("PACSAT.DIR"))) {
      numbers.push_back(e.fileNumber);
    }
    return numbers;
  }

  // The screen each time the station is idle: after start-up and after each pass.
  std::vector<std::string> idleScreens;

 private:
  static bool IdleAgain() { return StationIdle() && LinkField() == "STANDBY  "; }
  void NextPass() {
    idleScreens.push_back(ScreenText());
    if (next_ == passes_.size()) {
      terminal.PressWhen([] { return true; }, keys::kAltX);
      return;
    }
    passes_[next_++]();
    terminal.DoWhen([] { return !StationIdle(); }, [] {});
    terminal.DoWhen(IdleAgain, [this] { NextPass(); });
  }
  std::vector<std::function<void()>> passes_;
  size_t next_ = 0;
  bool probeAdded_ = false;
};

TEST_P(DirectoryScenario, AllFilesTwiceListsEveryHeaderOnceThenOnlyNewerOnes) {
  for (uint32_t n = 0; n < 300; ++n) {
    sim.files.push_back(SatelliteFile(0x400 + n, kScenarioEpoch - 86400 + n * 60, "ALL"));
  }
  const int64_t newest = kScenarioEpoch - 86400 + 299 * 60;
  std::string stampAtSuccess;
  FileWhenShown("Successful Directory Request", kStampFileAll, stampAtSuccess);
  Passes({[this] { Request('A'); },
          [this] {
            // Three files uploaded since the first pass.
            for (uint32_t n = 0; n < 3; ++n) {
              World().store.files.push_back(
                  SatelliteFile(0x900 + n, kScenarioEpoch + 86400 + n, "ALL"));
            }
            Request('A');
          }});
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.malformedSelects, 0u);

  std::vector<int32_t> stored = StoredNumbers();
  ASSERT_EQ(stored.size(), 303u);
  EXPECT_EQ(std::set<int32_t>(stored.begin(), stored.end()).size(), 303u);
  // The server lists newest first; so did the station.
  EXPECT_EQ(stored.front(), 0x400 + 299);
  EXPECT_EQ(stored[299], 0x400);
  EXPECT_EQ(std::vector<int32_t>(stored.begin() + 300, stored.end()),
            (std::vector<int32_t>{0x902, 0x901, 0x900}));
  EXPECT_EQ(stampAtSuccess, StampFileText(static_cast<int32_t>(newest)) + "\r\n");
  // The pass ended with an empty select, which leaves the PC clock's time.
  EXPECT_GE(StampIn(kStampFileAll), kScenarioEpoch);
  EXPECT_LT(StampIn(kStampFileAll), kScenarioEpoch + 86400);

  ASSERT_EQ(idleScreens.size(), 3u);
  EXPECT_NE(idleScreens[1].find("Select List Empty"), std::string::npos) << idleScreens[1];
  if (!GetParam()) {
    // Blocks cut anywhere make more blocks, whose lines scroll the counts out of the terminal
    // area; the stored records show the selections either way.
    EXPECT_NE(idleScreens[2].find("Selected: 3 files"), std::string::npos) << idleScreens[2];
  }
  EXPECT_EQ(idleScreens[2].find("Selected: 300 files"), std::string::npos);
  // Every listed line went into the scroll-back: the last 300 of the 303.
  EXPECT_EQ(gScrollback.available, 300);
}

TEST_P(DirectoryScenario, EachKindSelectsItsFilesAndKeepsItsOwnStamp) {
  const int64_t base = kScenarioEpoch - 3600;
  sim.files = {SatelliteFile(0x501, base + 1, "ALL"),      SatelliteFile(0x502, base + 2, "N0CALL"),
               SatelliteFile(0x503, base + 3, "G8TZJ"),    SatelliteFile(0x504, base + 4, "ALLUS"),
               SatelliteFile(0x505, base + 5, "KN0CALLX"), SatelliteFile(0x506, base + 6, "K1ABC")};
  std::string allStampDuringBulletins;
  std::string personalStampDuringBulletins;
  FileWhenShown("BULLETIN", kStampFileAll, allStampDuringBulletins);
  FileWhenShown("BULLETIN", kStampFilePersonal, personalStampDuringBulletins);
  Passes({[this] { Request('B'); }, [this] { Request('p'); },
          [this] {
            Request('S');
            for (KeyCode key : {KeyCode{'g'}, KeyCode{'8'}, keys::kEnter}) {
              terminal.PressWhenShown("Enter Search Argument", key);
            }
          }});
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(StoredNumbers(), (std::vector<int32_t>{0x504, 0x501, 0x505, 0x502, 0x503}));
  EXPECT_EQ(allStampDuringBulletins, "00000000\r\n");
  EXPECT_EQ(personalStampDuringBulletins, "00000000\r\n");
  for (const char* name : {kStampFileAll, kStampFilePersonal, kStampFileBulletin}) {
    SCOPED_TRACE(name);
    EXPECT_GE(StampIn(name), kScenarioEpoch);  // each pass ended with an empty select
  }
  ASSERT_EQ(idleScreens.size(), 4u);
  EXPECT_NE(idleScreens[1].find("Selecting: BULLETIN"), std::string::npos);
  EXPECT_NE(idleScreens[2].find("Selecting: PERSONAL"), std::string::npos);
  if (!GetParam()) {  // as above, the counts may have scrolled away
    EXPECT_NE(idleScreens[1].find("Selected: 2 files"), std::string::npos) << idleScreens[1];
    EXPECT_NE(idleScreens[2].find("Selected: 2 files"), std::string::npos) << idleScreens[2];
    EXPECT_NE(idleScreens[3].find("Selected: 1 files"), std::string::npos) << idleScreens[3];
  }
}

TEST_P(DirectoryScenario, EmptySelectionEndsThePass) {
  WriteStationFile(kStampFileAll, "7FFFFFFF\r\n");
  sim.files = {SatelliteFile(0x601, kScenarioEpoch - 60, "ALL")};
  Passes({[this] { Request(keys::kEnter); }});
  RunStation();
  ASSERT_TRUE(failure.empty());
  ASSERT_EQ(idleScreens.size(), 2u);
  EXPECT_NE(idleScreens[1].find("Selected: 0 files"), std::string::npos) << idleScreens[1];
  EXPECT_NE(idleScreens[1].find("Select List Empty"), std::string::npos);
  EXPECT_FALSE(StationFileExists("PACSAT.DIR"));
  EXPECT_GE(StampIn(kStampFileAll), kScenarioEpoch);
  EXPECT_LT(StampIn(kStampFileAll), kScenarioEpoch + 3600);
}

// The server lists newest first: a list cut short has its newest headers and lacks older
// ones, which a stamp at the newest would never ask for again.
TEST_P(DirectoryScenario, ListCutShortKeepsItsRecordsAndTheStampAndTheNextPassBringsTheRest) {
  for (uint32_t n = 0; n < 100; ++n) {
    sim.files.push_back(SatelliteFile(0x700 + n, kScenarioEpoch - 86400 + n * 60, "ALL"));
  }
  sim.faults.carrierLoss = {{1, 4000}};
  std::vector<int32_t> storedFirst;
  std::string stampFirst;
  Passes({[this] { Request('A'); },
          [&] {
            storedFirst = StoredNumbers();
            stampFirst = ReadStationFile(kStampFileAll);
            Request('A');
          }});
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.linksLost, 1u);
  ASSERT_GT(storedFirst.size(), 0u);
  ASSERT_LT(storedFirst.size(), 100u);
  for (size_t i = 0; i < storedFirst.size(); ++i) {
    EXPECT_EQ(storedFirst[i], 0x700 + 99 - static_cast<int>(i));
  }
  EXPECT_EQ(stampFirst, "00000000\r\n") << "the stamp stays where it was";
  std::vector<int32_t> stored = StoredNumbers();
  std::sort(stored.begin(), stored.end());
  ASSERT_EQ(stored.size(), 100u) << "each header once";
  for (int n = 0; n < 100; ++n) EXPECT_EQ(stored[static_cast<size_t>(n)], 0x700 + n);
  // The whole list came; the select after it found nothing newer: the PC clock's time.
  EXPECT_GE(StampIn(kStampFileAll), kScenarioEpoch);
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size() % 74, 0u);
}

TEST_P(DirectoryScenario, FullDiskKeepsWholeRecordsAndTheStampAndAPassWithRoomStoresTheRest) {
  for (uint32_t n = 0; n < 30; ++n) {
    sim.files.push_back(SatelliteFile(0x900 + n, kScenarioEpoch - 86400 + n * 60, "ALL"));
  }
  std::string stampFirst;
  std::string stampAtDiskMessage;
  FileWhenShown("Disk drive is not ready.", kStampFileAll, stampAtDiskMessage);
  size_t recordBytesFirst = 0;
  Passes({[this] {
            files->freeBytes = 10 * 74 + 30;  // ten records and part of one
            Request('A');
          },
          [&] {
            files->freeBytes = -1;
            recordBytesFirst = ReadStationFile("PACSAT.DIR").size();
            stampFirst = ReadStationFile(kStampFileAll);
            Request('A');
          }});
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(stampAtDiskMessage, "00000000\r\n") << "the full disk is told";
  EXPECT_EQ(recordBytesFirst, 10u * 74) << "whole records, none torn";
  EXPECT_EQ(stampFirst, "00000000\r\n");
  std::vector<int32_t> stored = StoredNumbers();
  std::sort(stored.begin(), stored.end());
  ASSERT_EQ(stored.size(), 30u) << "each header once";
  for (int n = 0; n < 30; ++n) EXPECT_EQ(stored[static_cast<size_t>(n)], 0x900 + n);
  EXPECT_GE(StampIn(kStampFileAll), kScenarioEpoch);
}

INSTANTIATE_TEST_SUITE_P(Blocks, DirectoryScenario, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "HeadersSplitAcrossBlocks" : "WholeHeaders";
                         });

}  // namespace

// Downloads through the simulated TNC and satellite: a new file over 100 KB, the same kind of
// file broken off by the link at many points and resumed on later passes, the server's error
// and abort, and a disk that fills up. Whatever breaks a pass, the partial file is a prefix of
// the satellite's file and the finished file is identical to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "sim/sim_random.h"
#include "transfer_scenario.h"

namespace {

constexpr uint32_t kFileNumber = 0x1A2B;

class DownloadScenario : public TransferScenario {
 protected:
  std::string ServerBytes() const { return FileContents(sim.files[0]); }
  // At each idle moment: the partial file, when there is one, is a prefix of the satellite's
  // file; its size is noted.
  void CheckPartialIsPrefix() {
    if (!StationFileExists("1A2B.PDL")) return;
    std::string partial = ReadStationFile("1A2B.PDL");
    std::string server = ServerBytes();
    partialSizes.push_back(partial.size());
    if (partial.size() > server.size() || server.compare(0, partial.size(), partial) != 0) {
      ADD_FAILURE() << "partial file of " << partial.size() << " bytes is no prefix";
    }
  }
  void DownloadEachPass(
      int passes, std::function<void()> alsoAtIdle = [] {}) {
    PressEachPass(
        keys::kF2, passes, [this] { return StationFileExists("1A2B.DL"); },
        [this, alsoAtIdle] {
          CheckPartialIsPrefix();
          alsoAtIdle();
        });
  }
  // The whole file arrived and nothing else is left behind.
  void ExpectComplete() {
    ASSERT_TRUE(StationFileExists("1A2B.DL"));
    EXPECT_TRUE(ReadStationFile("1A2B.DL") == ServerBytes()) << "the file differs";
    EXPECT_FALSE(StationFileExists("1A2B.PDL"));
    for (size_t i = 1; i < partialSizes.size(); ++i) {
      EXPECT_LE(partialSizes[i - 1], partialSizes[i]) << "a partial file never shrinks";
    }
  }
  std::vector<size_t> partialSizes;
};

TEST_F(DownloadScenario, NewDownloadOfALargeFileEndsIdenticalToTheServersFile) {
  sim.files = {SatelliteFile(kFileNumber, 110000, 3)};
  terminal.PressWhen([] { return StationIdle() && LinkField() == "STANDBY  "; }, keys::kF2);
  for (char c : std::string("1a2b\r")) {
    terminal.PressWhenShown("Enter file number: 0x", static_cast<uint8_t>(c));
  }
  terminal.DoWhen([] { return !StationIdle(); }, [] {});
  SnapshotWhen([] { return StationIdle() && LinkField() == "STANDBY  "; });
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.downloadsCompleted, 1u);
  EXPECT_GT(ServerBytes().size(), 100000u);
  ExpectComplete();
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_NE(snapshots[0].find("Download sussesfull."), std::string::npos) << snapshots[0];
}

// Packets of the longest length the header allows (once "Packet RX failed", whose remaining
// bytes were then read as packets: an empty file named complete, a spurious upload answer and
// a disconnect for every packet they made up).
TEST_F(DownloadScenario, PacketsOfTheLongestLengthGiveTheWholeFile) {
  sim.radioBitsPerSecond = 9600;
  sim.downloadPacketMin = sim.downloadPacketMax = 2047;
  sim.files = {SatelliteFile(kFileNumber, 20000, 6)};
  WriteStationFile("1A2B.PDL", "");
  DownloadEachPass(1);
  RunStation();
  ASSERT_TRUE(failure.empty());
  ExpectComplete();
  EXPECT_FALSE(AnyIdleScreenShows("Upload successful."));
  EXPECT_FALSE(AnyIdleScreenShows("Packet RX failed"));
  const auto& lines = World().tnc.commandLines;
  // At start-up, at the end of the download, at the exit key.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Disconn"), 3);
}

// The satellite goes below the horizon and the TNC keeps its carrier: the station ends the
// silent session itself after a minute, and the next pass resumes.
TEST_F(DownloadScenario, ASilentLinkIsEndedAndTheNextPassResumes) {
  sim.radioBitsPerSecond = 9600;
  sim.files = {SatelliteFile(kFileNumber, 20000, 7)};
  sim.faults.silentLink = {{1, 5000}};
  WriteStationFile("1A2B.PDL", "");
  DownloadEachPass(2);
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows("Nothing from PACSAT-12 for 60 seconds."));
  EXPECT_EQ(World().stats.idleDrops, 0u);
  ASSERT_GE(partialSizes.size(), 2u);
  EXPECT_GT(partialSizes[1], 0u);
  ExpectComplete();
}

// Carrier lost at seeded points of the first passes. With packets of a fixed size the points
// are placed inside a packet header, right after a header, right after a whole packet and
// right after the data end; otherwise they fall anywhere.
class BrokenDownload : public DownloadScenario, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BrokenDownload, ResumesOnLaterPassesUntilTheFileIsIdentical) {
  const uint32_t seed = GetParam();
  sim.seed = seed;
  sim.radioBitsPerSecond = 9600;
  sim.files = {SatelliteFile(kFileNumber, 6000 + 97 * seed, seed)};
  const uint64_t total = ServerBytes().size();
  SimRandom random;
  SeedRandom(random, seed);
  switch (seed % 4) {
    case 0: {
      // The login is 7 bytes, each data packet 200 info bytes (the last one less) and its
      // header, the data end 2.
      sim.downloadPacketMin = sim.downloadPacketMax = 200;
      const uint64_t dataEnd = 7 + total + (total + 199) / 200 * 2 + 2;
      sim.faults.carrierLoss = {{1, 7 + 202 * (seed % 7) + 1},  // inside a header
                                {2, 7 + 202 * 2 + 2},           // right after a header
                                {3, 7 + 202},                   // right after a packet
                                {4, 7 + 1}};                    // inside the first header
      if (seed == 8) sim.faults.carrierLoss = {{1, dataEnd}};   // right after the data end
      break;
    }
    case 1:
      sim.faults.carrierLoss = {{1, RandomBetween(random, 1, 3000)},
                                {2, RandomBetween(random, 0, 2000)},
                                {3, RandomBetween(random, 1, 7)}};  // inside the login
      break;
    default:
      sim.faults.carrierLoss = {{1, RandomBetween(random, 100, 5000)},
                                {2, RandomBetween(random, 8, 3000)}};
      break;
  }
  WriteStationFile("1A2B.PDL", "");
  DownloadEachPass(8);
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_GE(World().stats.linksLost, 1u);
  ExpectComplete();
  if (HasFailure()) {
    std::string sizes;
    for (size_t size : partialSizes) sizes += std::to_string(size) + " ";
    ADD_FAILURE() << "total " << total << " sizes " << sizes << " links " << World().stats.links
                  << " to station " << World().stats.bytesToStation << " since up "
                  << World().bytesSinceLinkUp << "\n"
                  << (idleScreens.empty() ? "" : idleScreens.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BrokenDownload, ::testing::Range(1u, 25u));

TEST_F(DownloadScenario, ServerErrorLeavesTheFileAsXdl) {
  sim.files = {SatelliteFile(0x77, 500, 1)};  // not the number asked for
  WriteStationFile("1A2B.PDL", "");
  PressEachPass(keys::kF2, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows("Download Error <ER_NO_SUCH_FILE_NUMBER>"));
  EXPECT_TRUE(StationFileExists("1A2B.XDL"));
  EXPECT_FALSE(StationFileExists("1A2B.PDL"));
  EXPECT_FALSE(StationFileExists("1A2B.DL"));
}

TEST_F(DownloadScenario, AbortedDownloadKeepsItsPartialFileAndResumes) {
  sim.files = {SatelliteFile(kFileNumber, 9000, 5)};
  sim.faults.downloadAbort = true;
  sim.faults.downloadAbortPass = 1;
  sim.faults.downloadAbortAfterBytes = 4000;
  WriteStationFile("1A2B.PDL", "");
  DownloadEachPass(2);
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows("Download failed."));
  ASSERT_GE(partialSizes.size(), 2u);
  EXPECT_EQ(partialSizes[1], 4000u) << "the partial file after the aborted pass";
  ExpectComplete();
}

TEST_F(DownloadScenario, FullDiskBreaksThePassAndTheNextPassResumesOnceThereIsRoom) {
  sim.files = {SatelliteFile(kFileNumber, 20000, 9)};
  WriteStationFile("1A2B.PDL", "");
  int idle = 0;
  DownloadEachPass(3, [this, &idle] {
    ++idle;
    if (idle == 1) files->freeBytes = 8100;  // the disk fills in the first pass
    if (idle == 2) files->freeBytes = -1;    // room again for the second
  });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(AnyIdleScreenShows("Disk drive is not ready."));
  ASSERT_GE(partialSizes.size(), 2u);
  EXPECT_EQ(partialSizes[1], 8100u) << "what fitted stays in the file";
  ExpectComplete();
}

// Bytes the client cannot make sense of on the first pass: the pass may fail, but the partial
// file stays a prefix and a later pass completes the file.
struct BadInput {
  const char* name;
  void (*apply)(SimFaults& faults);
};

class DownloadWithBadInput : public DownloadScenario,
                             public ::testing::WithParamInterface<std::tuple<BadInput, uint32_t>> {
};

TEST_P(DownloadWithBadInput, NeverCorruptsThePartialFile) {
  sim.seed = std::get<1>(GetParam());
  sim.radioBitsPerSecond = 9600;
  sim.files = {SatelliteFile(kFileNumber, 20000, 4)};
  std::get<0>(GetParam()).apply(sim.faults);
  WriteStationFile("1A2B.PDL", "");
  DownloadEachPass(4);
  RunStation();
  ASSERT_TRUE(failure.empty());
  ExpectComplete();
}

const BadInput kBadInputs[] = {
    {"GarbageBeforeTheLogin",
     [](SimFaults& f) {
       f.garbage = {{1, 0, 8}};
     }},
    {"LongGarbageBeforeTheLogin",
     [](SimFaults& f) {
       f.garbage = {{1, 0, 300}};
     }},
    {"GarbageAtTheStartOfTwoPasses",
     [](SimFaults& f) {
       f.garbage = {{1, 0, 3}, {2, 0, 40}};
     }},
    {"ClientPacketTypeFromTheServer",
     [](SimFaults& f) {
       f.unexpectedPacketType = 8;
       f.unexpectedPacketPass = 1;
     }},
    {"UnknownPacketType",
     [](SimFaults& f) {
       f.unexpectedPacketType = 20;
       f.unexpectedPacketPass = 1;
       f.unexpectedPacketInfo = "xyz";
     }},
    {"SecondLoginDuringTheDownload",
     [](SimFaults& f) {
       f.secondLogin = true;
       f.secondLoginPass = 1;
       f.secondLoginDelayMs = 2000;
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, DownloadWithBadInput,
                         ::testing::Combine(::testing::ValuesIn(kBadInputs),
                                            ::testing::Range(1u, 7u)),
                         [](const ::testing::TestParamInfo<std::tuple<BadInput, uint32_t>>& input) {
                           return std::string(std::get<0>(input.param).name) + "_" +
                                  std::to_string(std::get<1>(input.param));
                         });

}  // namespace

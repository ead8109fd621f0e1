// Downloads through a serial line that loses, adds or changes bytes between the TNC and the
// computer. FTL0 cannot tell; the file's own header can. Whatever the line does, no .DL ever
// differs from the satellite's file, a file that fails its check is acknowledged to nobody and
// kept aside, a header already wrong ends the pass at once, and a later pass fetches the file
// afresh and completes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/sim_random.h"
#include "transfer_scenario.h"

namespace {

constexpr uint32_t kFileNumber = 0x1A2B;
constexpr size_t kPacketSize = 200;
constexpr uint64_t kLoginBytes = 7;

// Where byte `at` of the file travels on the line of a pass that downloads from offset 0, in
// data packets of kPacketSize info bytes after the login response.
uint64_t LinePosition(size_t at) {
  return kLoginBytes + at / kPacketSize * (kPacketSize + 2) + 2 + at % kPacketSize;
}

// Where the id of the header's first item `id` lies in the file.
size_t ItemIdAt(const std::string& header, uint16_t id) {
  std::vector<PacsatItem> items;
  size_t length = 0;
  size_t at = 2;
  if (ParsePacsatHeader(header, items, length)) {
    for (const PacsatItem& item : items) {
      if (item.id == id) return at;
      at += 3 + item.data.size();
    }
  }
  ADD_FAILURE() << "the header has no item " << id;
  return 0;
}

class CheckedDownload : public TransferScenario {
 protected:
  void SetUp() override {
    TransferScenario::SetUp();
    sim.radioBitsPerSecond = 9600;
    sim.downloadPacketMin = sim.downloadPacketMax = kPacketSize;
    sim.files = {SatelliteFile(kFileNumber, 20000, 4)};
    WriteStationFile("1A2B.PDL", "");
  }
  std::string ServerBytes() const { return FileContents(sim.files[0]); }
  std::string Header() const { return FileHeaderBytes(sim.files[0]); }
  // F2 on every idle pass until the file is complete; at each idle moment, a complete file is
  // the satellite's.
  void DownloadEachPass(int passes) {
    PressEachPass(
        keys::kF2, passes, [this] { return StationFileExists("1A2B.DL"); },
        [this] {
          if (StationFileExists("1A2B.DL") && ReadStationFile("1A2B.DL") != ServerBytes()) {
            ADD_FAILURE() << "a complete file differs from the satellite's";
          }
        });
  }
  // The files kept aside: 1A2B.BAD and 1A2B.Dnn.
  std::vector<std::string> KeptFiles() const {
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name == "1A2B.BAD" || (name.rfind("1A2B.D", 0) == 0 && name != "1A2B.DL")) {
        kept.push_back(name);
      }
    }
    return kept;
  }
  void ExpectFetchedWhole() {
    ASSERT_TRUE(StationFileExists("1A2B.DL"));
    EXPECT_TRUE(ReadStationFile("1A2B.DL") == ServerBytes()) << "the file differs";
    EXPECT_FALSE(StationFileExists("1A2B.PDL"));
    EXPECT_EQ(World().stats.downloadsCompleted, 1u) << "only the good file is acknowledged";
  }
};

struct LineFault {
  const char* name;
  bool inHeader;  // the fault spoils the header: the first pass stops at its first packet
  // A byte lost or added shifts the packet framing, which the next packet header shows: the
  // packet it spoiled is dropped before it reaches the file, so nothing needs keeping aside.
  bool shiftsFraming;
  void (*apply)(SimFaults& faults, const std::string& header);
};

class CheckedDownloadWithAFault : public CheckedDownload,
                                  public ::testing::WithParamInterface<LineFault> {};

TEST_P(CheckedDownloadWithAFault, IsNeverCompletedWrongAndIsFetchedAfresh) {
  const LineFault& fault = GetParam();
  fault.apply(sim.faults, Header());
  DownloadEachPass(5);
  RunStation();
  ASSERT_TRUE(failure.empty());
  ExpectFetchedWhole();
  const std::vector<std::string> kept = KeptFiles();
  if (fault.shiftsFraming) {
    EXPECT_TRUE(kept.empty()) << "no spoiled byte reached the partial file";
    return;
  }
  ASSERT_EQ(kept.size(), 1u);
  const std::string bad = ReadStationFile(kept[0]);
  EXPECT_NE(bad, ServerBytes().substr(0, bad.size())) << "what was kept aside is wrong";
  EXPECT_TRUE(AnyIdleScreenShows("Download of 0x001A2B failed its check:"));
  if (fault.inHeader) {
    EXPECT_LE(bad.size(), 2 * kPacketSize) << "the pass stopped at once";
  }
}

const LineFault kLineFaults[] = {
    {"LostByteInTheBody", false, true,
     [](SimFaults& f, const std::string&) {
       f.lostBytes = {{1, LinePosition(9000)}};
     }},
    {"AddedByteInTheBody", false, true,
     [](SimFaults& f, const std::string&) {
       f.garbage = {{1, LinePosition(9000), 1}};
     }},
    {"GarbledByteInTheBody", false, false,
     [](SimFaults& f, const std::string&) {
       f.garbledBytes = {{1, LinePosition(15000)}};
     }},
    {"GarbledByteInTheLastPacket", false, false,
     [](SimFaults& f, const std::string&) {
       f.garbledBytes = {{1, LinePosition(19990)}};
     }},
    {"LostByteInTheHeaderAfterItsBodyOffset", true, true,
     [](SimFaults& f, const std::string& header) {
       f.lostBytes = {{1, LinePosition(header.size() - 20)}};
     }},
    {"AddedBytesInTheHeader", true, true,
     [](SimFaults& f, const std::string& header) {
       f.garbage = {{1, LinePosition(header.size() - 40), 3}};
     }},
    {"GarbledByteInTheHeader", true, false,
     [](SimFaults& f, const std::string&) {
       f.garbledBytes = {{1, LinePosition(30)}};
     }},
    // The header then has a body checksum and no header checksum, and passes on its size and
    // the body's sum.
    {"GarbledIdOfTheHeaderChecksumItem", true, false,
     [](SimFaults& f, const std::string& header) {
       f.garbledBytes = {{1, LinePosition(ItemIdAt(header, kItemHeaderChecksum))}};
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, CheckedDownloadWithAFault, ::testing::ValuesIn(kLineFaults),
                         [](const ::testing::TestParamInfo<LineFault>& fault) {
                           return fault.param.name;
                         });

// Faults of every kind at seeded places on the first two passes, packets of seeded sizes, the
// link lost now and then: the same holds.
class SeededLineFaults : public CheckedDownload, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SeededLineFaults, NoCompleteFileEverDiffersAndTheFileArrivesWhole) {
  const uint32_t seed = GetParam();
  sim.seed = seed;
  sim.downloadPacketMin = 1;
  sim.downloadPacketMax = 256;
  SimRandom random;
  SeedRandom(random, seed);
  for (int pass = 1; pass <= 2; ++pass) {
    const uint64_t at = RandomBetween(random, 8, 20000);
    switch (RandomBetween(random, 0, 3)) {
      case 0:
        sim.faults.lostBytes.push_back({pass, at});
        break;
      case 1:
        sim.faults.garbage.push_back(
            {pass, at, static_cast<uint32_t>(RandomBetween(random, 1, 4))});
        break;
      case 2:
        sim.faults.garbledBytes.push_back({pass, at});
        break;
      default:
        sim.faults.carrierLoss.push_back({pass, at});
        break;
    }
  }
  DownloadEachPass(8);
  RunStation();
  ASSERT_TRUE(failure.empty());
  ExpectFetchedWhole();
  if (HasFailure()) {
    ADD_FAILURE() << "seed " << seed << "\n" << (idleScreens.empty() ? "" : idleScreens.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededLineFaults, ::testing::Range(1u, 17u));

}  // namespace

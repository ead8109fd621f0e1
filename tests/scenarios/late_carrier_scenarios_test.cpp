// Carrier changes that reach the station late, as through a network serial server that polls
// the modem lines once a second: the satellite's login can arrive before the carrier, and the
// TNC's notice of a lost link while the station still takes the link for up. Neither hangs a
// pass, and no TNC text ever reaches a file.
#include <gtest/gtest.h>

#include "sim/sim_random.h"
#include "store/directory_test_support.h"
#include "store/stamps.h"
#include "transfer_scenario.h"

namespace {

constexpr uint32_t kFileNumber = 0x1A2B;

class LateCarrier : public TransferScenario, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    TransferScenario::SetUp();
    sim.seed = GetParam();
    sim.radioBitsPerSecond = 9600;
    sim.carrierReportLagMs = 1000;
  }
};

// The server greets at once; the carrier is reported up to a second later.
TEST_P(LateCarrier, LoginBeforeTheCarrierStartsTheSession) {
  sim.loginDelayMs = 20;
  for (uint32_t n = 0; n < 12; ++n) {
    SimFile file = SatelliteFile(0x300 + n, 100, n);
    file.uploadTime = static_cast<uint32_t>(kScenarioEpoch - 3600 + n);
    sim.files.push_back(file);
  }
  WriteStationFile(kStampFileAll, "00000000\r\n");
  PressEachPass(
      keys::kF1, 1, [] { return false; }, [] {},
      [this](int) { terminal.PressWhenShown("[A]ll, [B]ulletin", 'A'); });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_FALSE(AnyIdleScreenShows("No login from"));
  EXPECT_TRUE(AnyIdleScreenShows("Successful Directory Request"));
  EXPECT_EQ(directory_test::Entries(ReadStationFile("PACSAT.DIR")).size(), 12u);
  EXPECT_EQ(World().stats.links, 1u);
}

// The link is lost at seeded points of the first passes; the TNC's notice comes before the
// station sees the carrier go. Every partial file stays a prefix and the file ends identical.
TEST_P(LateCarrier, LostLinksNeverPutTheTncsTextIntoTheFile) {
  const uint32_t seed = GetParam();
  sim.files = {SatelliteFile(kFileNumber, 8000 + 131 * seed, seed)};
  SimRandom random;
  SeedRandom(random, seed);
  sim.faults.carrierLoss = {{1, RandomBetween(random, 300, 6000)},
                            {2, RandomBetween(random, 300, 4000)},
                            {3, RandomBetween(random, 100, 3000)}};
  const std::string server = FileContents(sim.files[0]);
  std::vector<size_t> sizes;
  WriteStationFile("1A2B.PDL", "");
  PressEachPass(
      keys::kF2, 8, [this] { return StationFileExists("1A2B.DL"); },
      [this, &server, &sizes] {
        if (!StationFileExists("1A2B.PDL")) return;
        std::string partial = ReadStationFile("1A2B.PDL");
        sizes.push_back(partial.size());
        if (partial.size() > server.size() || server.compare(0, partial.size(), partial) != 0) {
          ADD_FAILURE() << "partial file of " << partial.size() << " bytes is no prefix";
        }
      });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_GE(World().stats.linksLost, 1u);
  ASSERT_TRUE(StationFileExists("1A2B.DL"));
  EXPECT_TRUE(ReadStationFile("1A2B.DL") == server) << "the file differs";
}

INSTANTIATE_TEST_SUITE_P(Seeds, LateCarrier, ::testing::Range(1u, 21u));

}  // namespace

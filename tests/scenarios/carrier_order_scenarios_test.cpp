// Whole passes where the TNC changes the carrier at the very moment its last byte before the
// change is out (no gap at all): the connect text then the carrier, and the last data of the
// link then its loss. The station must take the text as text and the data as data.
#include <gtest/gtest.h>

#include "sim/demo_config.h"
#include "transfer_scenario.h"

namespace {

class CarrierAtOnce : public TransferScenario, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    TransferScenario::SetUp();
    sim.seed = GetParam();
  }
};

// The login follows the carrier; it is only understood when the connect text before the
// carrier went to the screen, all of it.
TEST_P(CarrierAtOnce, ConnectTextThenCarrierStillLogsIn) {
  sim.carrierAfterMessageMs = 0;
  sim.files = GenerateSimFiles(6, 3, kScenarioEpoch, "N0CALL");
  WriteStationFile("ORTIME.ALL", "00000000\r\n");
  terminal.PressWhen([] { return StationIdle(); }, keys::kF1);
  terminal.PressWhenShown("[A]ll", 'A');
  // A lost login leaves the request waiting: ESC ends it after a while.
  terminal.PressAfter(60000, keys::kEscape);
  QuitWhenIdle();
  RunStation({}, 600000);
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.packetsFromStation[16], 1u + 1u) << "select, then the select for newer";
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size(), 6u * 74u);
}

// The link goes down right after the last byte of the download's data end (a carrier-loss
// fault drops it with no gap): the data end is still handled on the link, so the download
// completes in the one pass.
TEST_P(CarrierAtOnce, LastDataThenCarrierLossCompletesTheDownload) {
  sim.radioBitsPerSecond = 9600;
  sim.downloadPacketMin = sim.downloadPacketMax = 200;
  sim.files = {SatelliteFile(0x1A2B, 3000 + 113 * GetParam(), GetParam())};
  const uint64_t total = FileContents(sim.files[0]).size();
  // The login is 7 bytes, each data packet 200 info bytes (the last one less) and its header,
  // the data end 2.
  const uint64_t dataEnd = 7 + total + (total + 199) / 200 * 2 + 2;
  sim.faults.carrierLoss = {{1, dataEnd}};
  WriteStationFile("1A2B.PDL", "");
  PressEachPass(keys::kF2, 1, [] { return false; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.linksLost, 1u);
  ASSERT_TRUE(StationFileExists("1A2B.DL")) << (idleScreens.empty() ? "" : idleScreens.back());
  EXPECT_TRUE(ReadStationFile("1A2B.DL") == FileContents(sim.files[0]));
  EXPECT_TRUE(AnyIdleScreenShows("Download sussesfull."));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CarrierAtOnce, ::testing::Range(1u, 6u));

}  // namespace

/*
 * Runs the station from start to exit and checks its status row and the exact bytes sent to the
 * TNC.
 */
#include <gtest/gtest.h>

#include "screen/keys.h"
#include "support/scenario.h"

namespace {

class StartUp : public ScenarioFixture {};

TEST_F(StartUp, ReachesTheMainScreenAndQuits) {
  // The # line sends nothing, but the empty line goes out as a bare CR.
  station.startSection = "mycall N0CALL\n# not sent\n\ntxdelay 30\n";
  station.endSection = "mon on\n";
  SnapshotWhen([] { return ScreenShows("STANDBY") && StationIdle(); });
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  ASSERT_EQ(snapshots.size(), 1u);
  std::string row24 = snapshots[0].substr(23 * 81, 80);
  EXPECT_EQ(row24,
            "FTL0 MicroSat: PACSAT-12          MODE: SERVER         STANDBY      ORBLINK v1.0");
  const std::string& tnc = World().tnc.receivedBytes;
  // The literals are split after \x03 because a hex escape swallows the hex digits that follow,
  // such as the D of Disconn.
  std::string expected =
      "\xC0\xFF\xC0\r\r"
      "\x03"
      "Disconn\r"
      "\x03"
      "conmode trans\rfull on\rcono of\rmon on\r"
      "\x03"
      "mycall N0CALL\r\rtxdelay 30\r"
      "\x03"
      "Disconn\r"
      "\x03"
      "conmode conver\rfull of\rcono of\rmon of\r"
      "\x03"
      "mon on\r";
  EXPECT_EQ(tnc, expected);
  EXPECT_FALSE(exited);
  EXPECT_TRUE(ScreenShows("73") || !finalScreen.empty());
}

}  // namespace

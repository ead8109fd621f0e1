// SIGTERM in the middle of a download: the program ends the safe way and the partial file
// keeps every byte it was given, an exact prefix of the satellite's file.
#include <gtest/gtest.h>

#include "ftl0/session.h"
#include "screen/keys.h"
#include "support/scenario.h"
#include "transfer_scenario.h"

namespace {

class Termination : public TransferScenario {};

TEST_F(Termination, SignalDuringADownloadKeepsThePartialFile) {
  sim.files = {SatelliteFile(0x1A2, 60000, 9)};
  WriteStationFile("1A2.PDL", "");
  terminal.PressWhen([] { return StationIdle(); }, keys::kF2);
  terminal.DoWhen([] { return gSession.downloadOffset > 20000; },
                  [this] { process.terminationRequested = true; });
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(exited);
  EXPECT_EQ(exitCode, 0);
  std::string partial = ReadStationFile("1A2.PDL");
  std::string server = FileContents(sim.files[0]);
  EXPECT_GT(partial.size(), 20000u);
  EXPECT_LT(partial.size(), server.size());
  EXPECT_EQ(partial, server.substr(0, partial.size()));
  EXPECT_EQ(static_cast<size_t>(gSession.downloadOffset), partial.size());
}

}  // namespace

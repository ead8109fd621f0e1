// SIGTERM or SIGHUP in the middle of a download. One signal: the download is broken off as
// ESC breaks it off and the shut-down sequence puts the TNC back in converse mode. Two signals
// end at once. Either way the partial file keeps every byte it was given, an exact prefix of
// the satellite's file.
#include <gtest/gtest.h>

#include <algorithm>

#include "ftl0/session.h"
#include "screen/keys.h"
#include "shell/splash.h"
#include "support/scenario.h"
#include "transfer_scenario.h"

namespace {

class Termination : public TransferScenario, public ::testing::WithParamInterface<int> {};

TEST_P(Termination, SignalDuringADownloadKeepsThePartialFile) {
  const int signals = GetParam();
  sim.files = {SatelliteFile(0x1A2, 60000, 9)};
  WriteStationFile("1A2.PDL", "");
  terminal.PressWhen([] { return StationIdle(); }, keys::kF2);
  size_t commandsBefore = 0;
  terminal.DoWhen([] { return gSession.downloadOffset > 20000; },
                  [&] {
                    commandsBefore = World().tnc.commandLines.size();
                    process.terminationSignals = signals;
                  });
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

  const std::vector<std::string>& lines = World().tnc.commandLines;
  std::vector<std::string> after(lines.begin() + static_cast<long>(commandsBefore), lines.end());
  bool restored = std::find(after.begin(), after.end(), "conmode conver") != after.end();
  bool exitScreen = ScreenShows(UnscrambleText(ScrambledExitText(1)));
  if (signals == 1) {
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "Disconn") << "broken off as ESC does";
    EXPECT_TRUE(restored) << "the shut-down's converse modes";
    EXPECT_TRUE(exitScreen);
  } else {
    EXPECT_FALSE(restored);
    EXPECT_FALSE(exitScreen);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& count) {
                           return count.param == 1 ? std::string("OneSignal")
                                                   : std::string("TwoSignals");
                         });

}  // namespace

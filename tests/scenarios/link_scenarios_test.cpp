// Whole passes that exercise the TNC link: busy and open announcements, the carrier in server
// and terminal mode, prompts ended by CR or CR LF, a silent TNC, and a TNC that raises the
// carrier before its connect message.
#include <gtest/gtest.h>

#include <algorithm>

#include "ftl0/session.h"
#include "screen/keys.h"
#include "sim/demo_config.h"
#include "support/scenario.h"

namespace {

class LinkScenario : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    sim.files = GenerateSimFiles(6, 3, kScenarioEpoch, "N0CALL");
    WriteStationFile("ORTIME.ALL", "00000000\r\n");
  }
  void RequestAllFiles() {
    terminal.PressWhen([] { return StationIdle(); }, keys::kF1);
    terminal.PressWhenShown("[A]ll", 'A');
  }
  bool TraceHas(const std::vector<std::string>& sequence) const {
    auto at = linkFieldTrace.begin();
    for (const std::string& wanted : sequence) {
      at = std::find_if(at, linkFieldTrace.end(),
                        [&](const std::string& seen) { return seen.rfind(wanted, 0) == 0; });
      if (at == linkFieldTrace.end()) return false;
      ++at;
    }
    return true;
  }
  std::string Trace() const {
    std::string text;
    for (const std::string& field : linkFieldTrace) text += "[" + field + "]";
    return text;
  }
};

TEST_F(LinkScenario, BusySatelliteIsWaitedForAndCalledAgainOnOpen) {
  sim.faults.busyConnects = 1;
  sim.monitor = true;
  RequestAllFiles();
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(TraceHas({"STANDBY", "CONNECT", "WAITING", "CONNECT", "DIRECTORY", "STANDBY"}))
      << Trace();
  EXPECT_EQ(World().stats.busyAnswers, 1u);
  EXPECT_EQ(World().stats.connectCommands, 2u);
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size(), 6u * 74u);
}

TEST_F(LinkScenario, TerminalModeLeavesTheLinkToTheOperator) {
  terminal.PressWhen([] { return StationIdle(); }, keys::kAltT);
  terminal.TypeWhenShown("MODE: TERMINAL", "connect PACSAT-12\r");
  // The carrier comes up: in terminal mode the program does not track the link.
  terminal.DoWhen([this] { return World().tnc.carrier; }, [] {});
  terminal.PressAfter(3000, keys::kAltT);  // its disconnect ends the call
  SnapshotWhen([this] { return !World().tnc.carrier && ScreenShows("MODE: SERVER"); });
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().stats.links, 1u);
  EXPECT_EQ(finalScreen.find("### CONNECTED"), std::string::npos);
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].find("### CONNECTED"), std::string::npos);
  EXPECT_TRUE(TraceHas({"STANDBY"})) << Trace();
  EXPECT_FALSE(TraceHas({"DIRECTORY"})) << Trace();
  const auto& lines = World().tnc.commandLines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "conmode conver"), lines.end());
}

// From start-up to the end the program waits for fourteen prompts after its commands.
constexpr uint64_t kPromptWaits = 14;

TEST_F(LinkScenario, PromptsEndedByCrEndEachWaitEarly) {
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_LT(clock.NowMs(), kPromptWaits * 501);
}

TEST_F(LinkScenario, PromptsEndedByCrLfMakeEveryWaitRunOut) {
  sim.crLf = true;
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_GT(clock.NowMs(), kPromptWaits * 501);
  EXPECT_TRUE(TraceHas({"STANDBY"})) << Trace();
}

TEST_F(LinkScenario, ASilentTncStillLetsTheProgramRunAndEnd) {
  sim.faults.tncSilent = true;
  station.startSection = "mycall N0CALL\n";
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_FALSE(exited);
  EXPECT_NE(World().tnc.receivedBytes.find("mycall N0CALL\r"), std::string::npos);
}

TEST_F(LinkScenario, ConfigurationSectionReachesTheTnc) {
  station.startSection = "mycall N0CALL\ntxdelay 30\n";
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  EXPECT_EQ(World().tnc.settings["MYCALL"], "N0CALL");
  const auto& lines = World().tnc.commandLines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "txdelay 30"), lines.end());
}

// The carrier before the connect text (a network serial server may pass the carrier ahead of
// the text): the text is shown, the login that follows it starts the session.
TEST_F(LinkScenario, CarrierBeforeTheConnectTextStillLogsIn) {
  sim.faults.connectMessageAfterCarrier = true;
  RequestAllFiles();
  std::string screenAtLogin;
  terminal.DoWhen([] { return gSession.loginTimeText.size() > 0; },
                  [&] { screenAtLogin = ScreenText(); });
  QuitWhenIdle();
  RunStation({}, 600000);
  ASSERT_TRUE(failure.empty());
  EXPECT_TRUE(TraceHas({"CONNECT", "DIRECTORY", "STANDBY"})) << Trace();
  EXPECT_NE(screenAtLogin.find("*** CONNECTED to PACSAT-12"), std::string::npos)
      << screenAtLogin;
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size(), 6u * 74u);
  const auto& lines = World().tnc.commandLines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Disconn"), 3);  // start, the list's end, exit
}

// The satellite falls silent after the first byte of its login: no login comes whole. The
// watchdog ends the session as ESC would, long before a soundcard modem's link layer would.
TEST_F(LinkScenario, ALinkWithoutALoginIsEndedAfterAMinute) {
  sim.faults.silentLink = {{1, 1}};
  RequestAllFiles();
  uint64_t endedAtMs = 0;
  std::string screenAtEnd;
  terminal.DoWhen([] { return gSession.connected; }, [] {});
  terminal.DoWhen([] { return !gSession.connected; },
                  [&] {
                    endedAtMs = clock.NowMs();
                    screenAtEnd = ScreenText();
                  });
  QuitWhenIdle();
  RunStation({}, 600000);
  ASSERT_TRUE(failure.empty());
  EXPECT_NE(screenAtEnd.find("No login from PACSAT-12 in 60 seconds."), std::string::npos)
      << screenAtEnd;
  EXPECT_TRUE(TraceHas({"CONNECT", "DIRECTORY", "STANDBY"})) << Trace();
  const uint64_t linkUpMs = World().stats.lastLinkUpUs / 1000;
  EXPECT_GE(endedAtMs, linkUpMs + 60000);
  EXPECT_LT(endedAtMs, linkUpMs + 65000);
  EXPECT_EQ(World().stats.idleDrops, 0u) << "the station ended it, not the satellite";
  const auto& lines = World().tnc.commandLines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Disconn"), 3);  // start, watchdog, exit
}

}  // namespace

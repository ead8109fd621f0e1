/*
 * Runs the program against the pseudo-terminal TNC and checks the bytes it sends and the screen it
 * settles on. SetUp writes the configuration naming the TNC's slave path, so it has to come before
 * the program's start.
 */
#include "pty_station.h"

namespace {

const char kSections[] =
    "*** TOP_CMD_START\n"
    "mycall N0CALL\n"
    "# a comment line is not sent\n"
    "txdelay 30\n"
    "*** END_CMD_SETUP\n"
    "*** TOP_CMD_END\n"
    "mycall NOCALL\n"
    "*** END_CMD_SETUP\n";

}  // namespace

void PtyStationTest::SetUp() {
  TerminalTest::SetUp();
  // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
  // again here.
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(tnc.ready()) << "no pseudo-terminal";
  WriteConfiguration(tnc.slavePath(), "PACSAT-12", kSections);
}

::testing::AssertionResult PtyStationTest::TncReceived(const std::string& expected) {
  ::testing::AssertionResult arrived = WaitUntil(
      "the TNC to receive " + ShowBytes(expected),
      [&] { return tnc.Received().size() >= expected.size(); },
      [&] { return "received " + ShowBytes(tnc.Received()) + "\n" + pane().Capture().Dump(); });
  if (!arrived) return arrived;
  std::string received = tnc.Received();
  // The wait ends on length alone; wrong or surplus bytes show up in this comparison.
  if (received == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the TNC received\n  " << ShowBytes(received)
                                       << "\ninstead of\n  " << ShowBytes(expected);
}

::testing::AssertionResult PtyStationTest::WaitForStartUpShown() {
  return WaitForPane("the answer to the last command", [](const PaneText& p) {
    // The last filled row above the status line must be a bare prompt, which means the last
    // command has been answered.
    int last = 22;
    while (last > 1 && p.Row(last).empty()) --last;
    return p.Row(last) == "cmd:" && p.FindRow("cmd:txdelay 30") != 0 && p.Row(24) == kStatusRow;
  });
}

::testing::AssertionResult PtyStationTest::ReachIdleMainScreen() {
  ::testing::AssertionResult splash = PassSplashScreen();
  if (!splash) return splash;
  ::testing::AssertionResult sent = TncReceived(kStartBytes);
  if (!sent) return sent;
  return WaitForStartUpShown();
}

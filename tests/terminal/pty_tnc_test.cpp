// The real program against a TNC on a pseudo-terminal: the bytes of start-up and shut-down
// in their order, the main screen and its colours, the help page and its return, keys and
// signals that must not end the program, and the signals that end it the safe way.
#include <gtest/gtest.h>
#include <signal.h>

#include "pty_station.h"

namespace {

class PtyTncTest : public PtyStationTest {
 protected:
  // Start-up has ended: the main loop reads keys only after it, and Alt-H then shows the
  // help page; a key gives the screen back.
  ::testing::AssertionResult HelpComesAndGoes() {
    if (!pane().SendKeys({"M-h"})) return ::testing::AssertionFailure() << "send-keys";
    ::testing::AssertionResult help = WaitForPane("the help page", [](const PaneText& p) {
      return p.At(3, 2).starts_with("Quick Reference Command Guide       Page 1") &&
             p.Row(24) == "Press any key to Return";
    });
    if (!help) return help;
    if (!pane().SendKeys({"Space"})) return ::testing::AssertionFailure() << "send-keys";
    return WaitForPane("the main screen after help",
                       [](const PaneText& p) { return p.Row(24) == kStatusRow; });
  }
};

TEST_F(PtyTncTest, StartsUpShowsHelpAndShutsDownInOrder) {
  StartProgram();
  ASSERT_TRUE(PassSplashScreen());
  ASSERT_TRUE(
      WaitForPane("the status line", [](const PaneText& p) { return p.Row(24) == kStatusRow; }));
  ASSERT_TRUE(TncReceived(kStartBytes));

  // The status line and the key bar in their colours.
  PaneColours colours = ParsePaneColours(pane().CaptureRaw(true));
  EXPECT_TRUE(CellsShow(colours, 1, 23, 80, 0x0F)) << "separator";
  EXPECT_TRUE(CellsShow(colours, 1, 24, 24, 0x0C)) << "satellite";
  EXPECT_TRUE(CellsShow(colours, 35, 24, 14, 0x02)) << "mode";
  EXPECT_TRUE(CellsShow(colours, 56, 24, 7, 0x0E)) << "link";
  EXPECT_TRUE(CellsShow(colours, 69, 24, 12, 0x0E)) << "program";
  EXPECT_EQ(pane().Capture().Row(25), kMainKeyBar);
  struct KeyName {
    int column;
    int length;
  };
  int column = 1;
  for (KeyName name : {KeyName{2, 4}, {14, 4}, {26, 2}, {41, 2}, {55, 2}, {67, 2}}) {
    EXPECT_TRUE(CellsShow(colours, column, 25, name.column - column, 0x70)) << column;
    EXPECT_TRUE(CellsShow(colours, name.column, 25, name.length, 0x74)) << name.column;
    column = name.column + name.length;
  }
  EXPECT_TRUE(CellsShow(colours, column, 25, 81 - column, 0x70)) << "to the end of the bar";

  ASSERT_TRUE(WaitForStartUpShown());
  std::string before = pane().CaptureRaw(true);

  // Ctrl-C from the operator does not end the program: in server mode it is ignored, and
  // the keys after it are read as usual.
  ASSERT_TRUE(pane().SendKeys({"C-c", "M-h"}));
  ASSERT_TRUE(WaitForText("Quick Reference Command Guide       Page 1"));
  PaneText help = pane().Capture();
  EXPECT_EQ(help.At(3, 2, 42), "Quick Reference Command Guide       Page 1");
  EXPECT_EQ(help.Row(5), "The following commands are available:");
  EXPECT_EQ(help.Row(7), "  F1      - Request Directory               AltB  - Send Break");
  EXPECT_EQ(help.Row(18), "  ESC     - Request abort and disconnect");
  EXPECT_EQ(help.At(50, 21, 23), "73's and Enjoy ORBLINK!");
  EXPECT_EQ(help.Row(24), "Press any key to Return");

  // Any key returns exactly the screen the page covered, colours included.
  ASSERT_TRUE(pane().SendKeys({"Escape"}));
  std::string after;
  EXPECT_TRUE(WaitUntil(
      "the screen from before the help page",
      [&] {
        after = pane().CaptureRaw(true);
        return after == before;
      },
      [&] { return "before:\n" + before + "\nafter:\n" + after; }));
  EXPECT_TRUE(TncReceived(kStartBytes)) << "keys in server mode send nothing";

  ASSERT_TRUE(pane().SendKeys({"M-x"}));
  int status = -1;
  bool restored = false;
  ASSERT_TRUE(WaitForExit(status, restored));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(restored) << "the terminal settings differ after the program";
  EXPECT_TRUE(TncReceived(kStartBytes + kEndBytes));

  // The exit box stays at its rows in bright white on red, the shell going on at row 24.
  ASSERT_TRUE(WaitForText("EXIT=0"));
  PaneText last = pane().Capture();
  EXPECT_TRUE(ShowsBoxAt(last, 10));
  EXPECT_TRUE(TextBeginsAt(last, 26, 12));
  EXPECT_TRUE(TextBeginsAt(last, 20, 13));
  EXPECT_TRUE(TextBeginsAt(last, 32, 14));
  EXPECT_EQ(last.Row(24), "EXIT=0") << last.Dump();
  PaneColours exitColours = ParsePaneColours(pane().CaptureRaw(true));
  for (int row = 10; row <= 16; ++row) {
    EXPECT_TRUE(CellsShow(exitColours, 16, row, 50, 0x4F)) << "row " << row;
    EXPECT_TRUE(CellsShow(exitColours, 1, row, 15, 0x07)) << "row " << row;
  }
}

// A window smaller than 80 x 25 shows one line asking for more; grown again, it shows the
// whole screen as it was.
TEST_F(PtyTncTest, SmallWindowAsksForMoreAndIsRedrawnWhenResized) {
  StartProgram(70, 20);
  auto asksForMore = [](const PaneText& p) {
    int filled = 0;
    for (int row = 1; row <= static_cast<int>(p.rows.size()); ++row) {
      if (!p.Row(row).empty()) ++filled;
    }
    return filled == 1 && p.Row(1).find("80") != std::string::npos &&
           p.Row(1).find("25") != std::string::npos;
  };
  ASSERT_TRUE(WaitForPane("one line asking for a larger window", asksForMore));
  ASSERT_TRUE(pane().Resize(80, 25));
  ASSERT_TRUE(PassSplashScreen());
  ASSERT_TRUE(TncReceived(kStartBytes));
  ASSERT_TRUE(WaitForStartUpShown());

  // The same on the main screen, and the redraw gives back every cell.
  std::string before = pane().CaptureRaw(true);
  ASSERT_TRUE(pane().Resize(70, 20));
  ASSERT_TRUE(WaitForPane("one line asking for a larger window", asksForMore));
  ASSERT_TRUE(pane().Resize(80, 25));
  std::string after;
  EXPECT_TRUE(WaitUntil(
      "the screen from before the window shrank",
      [&] {
        after = pane().CaptureRaw(true);
        return after == before;
      },
      [&] { return "before:\n" + before + "\nafter:\n" + after; }));
}

// SIGINT is ignored; SIGTERM and SIGHUP run the orderly end: the disconnect ESC sends, the
// shut-down sequence, the exit box, exit code 0 and the terminal as it was.
class EndingSignalTest : public PtyTncTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalTest, RunsTheShutDownAndRestoresTheTerminal) {
  StartProgram();
  ASSERT_TRUE(PassSplashScreen());
  ASSERT_TRUE(TncReceived(kStartBytes));
  ASSERT_TRUE(HelpComesAndGoes());
  int pid = ProgramPid();
  ASSERT_GT(pid, 0);

  ASSERT_EQ(::kill(pid, SIGINT), 0);
  ASSERT_TRUE(HelpComesAndGoes()) << "the program must go on after SIGINT";

  ASSERT_EQ(::kill(pid, GetParam()), 0);
  ASSERT_TRUE(WaitForCleanExit());
  EXPECT_TRUE(TncReceived(kStartBytes + kEndBytes));
  PaneText last = pane().Capture();
  EXPECT_TRUE(ShowsBoxAt(last, 10));
  EXPECT_EQ(last.Row(24), "EXIT=0") << last.Dump();
  EXPECT_EQ(StandardError(), "");
}

// A second signal ends at once, without the exit box: the last screen moves up a row, and the
// shell's next line comes below it, not into the middle of the terminal area. The TNC falls
// silent first, so the orderly end is still waiting for its prompts when the second comes.
TEST_F(PtyTncTest, SecondSignalEndsAtOnceBelowTheLastScreen) {
  StartProgram();
  ASSERT_TRUE(PassSplashScreen());
  ASSERT_TRUE(TncReceived(kStartBytes));
  ASSERT_TRUE(HelpComesAndGoes());
  int pid = ProgramPid();
  ASSERT_GT(pid, 0);
  tnc.SetSilent(true);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(TncReceived(kStartBytes + kCtrlC + "Disconn\r")) << "the orderly end began";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(WaitForCleanExit());
  PaneText last = pane().Capture();
  int shell = last.FindRow("EXIT=0");
  ASSERT_GE(shell, 3) << last.Dump();
  EXPECT_EQ(last.Row(shell), "EXIT=0") << last.Dump();
  EXPECT_EQ(last.Row(shell - 1), kMainKeyBar) << last.Dump();
  EXPECT_EQ(last.Row(shell - 2), kStatusRow) << last.Dump();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(signal.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace

/*
 * Runs DosShell against a fake process launcher and checks which interpreter it starts, what is on
 * the screen meanwhile and what is left afterwards. SetUp puts WatchingProcess into gPlatform, so
 * each run passes through it; it samples the top row and then hands the call to FakeProcess, which
 * keeps the list of runs and supplies the result. The tests compare the cells before and after the
 * call.
 */
#include "screen/dos_shell.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "screen/toolkit_fixture.h"

namespace {

// Records what the screen showed while the interpreter ran.
class WatchingProcess : public FakeProcess {
 public:
  // Samples before delegating, because DosShell puts the old cells back once the run returns and
  // the message could no longer be seen.
  int RunProgram(const std::string& program, const std::vector<std::string>& arguments) override {
    firstRow = ScreenRow(1);
    firstRowAttribute = VideoCell(1, 1).attribute;
    return FakeProcess::RunProgram(program, arguments);
  }
  std::string firstRow;
  TextAttribute firstRowAttribute = 0;
};

class DosShellTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    gPlatform.process = &watching;
  }
  WatchingProcess watching;
};

TEST_F(DosShellTest, RunsComspecAndPutsTheScreenBack) {
  // Both variables are set, to different paths, so the recorded program proves that COMSPEC wins
  // over SHELL.
  watching.environment["COMSPEC"] = "/usr/bin/zsh";
  watching.environment["SHELL"] = "/bin/bash";
  FillScreenPattern();
  SetConsoleWindow(1, 1, 80, 22);
  GotoXY(17, 9);
  gConsole.attribute = 0x02;
  VideoMemory before = gVideo;

  DosShell("ORBLINK");

  ASSERT_EQ(watching.runs.size(), 1u);
  EXPECT_EQ(watching.runs[0].program, "/usr/bin/zsh");
  EXPECT_TRUE(watching.runs[0].arguments.empty());
  // The message is 42 characters long, and 38 blanks fill the row to 80.
  EXPECT_EQ(watching.firstRow, "Type the EXIT command to return to ORBLINK" + std::string(38, ' '));
  EXPECT_EQ(watching.firstRowAttribute, 0x07);
  EXPECT_EQ(keyboard.suspends, 1);
  EXPECT_EQ(keyboard.resumes, 1);
  ExpectSameCells(before, gVideo);
  EXPECT_EQ(gConsole.attribute, 0x02);
  EXPECT_EQ(gConsole.bottom, 25);  // the caller redraws the main screen
  EXPECT_EQ(SavedScreenCount(), 0);
}

TEST_F(DosShellTest, FallsBackToShellThenBinSh) {
  watching.environment["SHELL"] = "/bin/bash";
  DosShell("ORBLINK");
  watching.environment.erase("SHELL");
  watching.environment["COMSPEC"] = "";  // set but empty counts as not set
  DosShell("ORBLINK");
  ASSERT_EQ(watching.runs.size(), 2u);
  EXPECT_EQ(watching.runs[0].program, "/bin/bash");
  EXPECT_EQ(watching.runs[1].program, "/bin/sh");
}

TEST_F(DosShellTest, AnInterpreterThatCannotStartStillGivesTheScreenBack) {
  // A result of -1 stands for a failed start.
  watching.runResult = -1;
  FillScreenPattern();
  gConsole.attribute = 0x4F;
  VideoMemory before = gVideo;
  DosShell("ORBLINK");
  ExpectSameCells(before, gVideo);
  EXPECT_EQ(gConsole.attribute, 0x4F);
}

}  // namespace

// The fatal error screen of the real program: a missing ORBLINK.CNF and a serial device that
// cannot be opened. The program ends at once, so the box is read after its end: at its rows
// from the pane's history (the pane ignores the alternate screen there), and as the terminal
// keeps it once the program has handed it back: at the same rows in the same colours, with
// the shell going on at row 24.
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace {

class FatalScreenTest : public TerminalTest {};

// The box and its three texts, the box's top at `top` (row 10 on the program's screen).
::testing::AssertionResult ShowsFatalBox(const PaneText& pane, int top,
                                         const std::string& message) {
  ::testing::AssertionResult box = ShowsBoxAt(pane, top);
  if (!box) return box;
  if (pane.At(22, top + 2, 20) != "WARNING! FATAL ERROR" ||
      pane.At(43, top + 2, 17) != "- Program Aborted" ||
      pane.At(19, top + 4, static_cast<int>(message.size())) != message) {
    return ::testing::AssertionFailure() << "the texts are not at their places:\n" << pane.Dump();
  }
  for (int row : {top + 1, top + 3, top + 5}) {
    if (pane.At(17, row, 48) != std::string(48, ' ')) {
      return ::testing::AssertionFailure() << "row " << row << " of the box is not blank:\n"
                                           << pane.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Bright white on red, the title blinking bright yellow on red; nothing else coloured.
void ExpectFatalColours(const PaneColours& colours) {
  for (int row = 1; row <= 25; ++row) {
    if (row < 10 || row > 16) {
      EXPECT_TRUE(CellsShow(colours, 1, row, 80, 0x07)) << "row " << row;
      continue;
    }
    int first = 16, last = 65;
    if (row == 12) {
      EXPECT_TRUE(CellsShow(colours, 22, 12, 20, 0xCE)) << "title";
      EXPECT_TRUE(CellsShow(colours, 16, 12, 6, 0x4F));
      first = 42;
    }
    EXPECT_TRUE(CellsShow(colours, first, row, last - first + 1, 0x4F)) << "row " << row;
  }
}

TEST_F(FatalScreenTest, MissingConfigurationDrawsTheBoxAtItsPlaceAndEndsWithZero) {
  StartProgram(80, 25, /*keepLiveScreen=*/true);
  int status = -1;
  bool restored = false;
  ASSERT_TRUE(WaitForExit(status, restored));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(restored) << "the terminal settings differ after the program";
  EXPECT_EQ(StandardError(), "");

  // The history begins with the screen as the program drew it; the last row of it is where
  // the terminal put the text it left behind.
  PaneText history = pane().CaptureHistory();
  ASSERT_GE(history.rows.size(), 25u) << history.Dump();
  EXPECT_TRUE(ShowsFatalBox(history, 10, "      I/O error: ORBLINK.CNF not found"));
  for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24}) {
    EXPECT_EQ(history.Row(row), "") << "row " << row << "\n" << history.Dump();
  }

  ExpectFatalColours(ParsePaneColours(pane().CaptureHistoryRaw()));
}

// What the operator last sees is the screen as the program drew it: the box at rows 10 to 16
// in its colours, the cursor on row 24, where the shell goes on.
TEST_F(FatalScreenTest, MissingConfigurationLeavesTheBoxAtItsPlaceInItsColours) {
  StartProgram();
  ASSERT_TRUE(WaitForCleanExit());
  PaneText after = pane().Capture();
  EXPECT_TRUE(ShowsFatalBox(after, 10, "      I/O error: ORBLINK.CNF not found"));
  for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 25}) {
    EXPECT_EQ(after.Row(row), "") << "row " << row << "\n" << after.Dump();
  }
  EXPECT_EQ(after.Row(24), "EXIT=0") << "the shell goes on at row 24\n" << after.Dump();
  ExpectFatalColours(ParsePaneColours(pane().CaptureRaw(true)));
}

TEST_F(FatalScreenTest, DeviceThatCannotBeOpenedIsNamedOnStandardError) {
  WriteConfiguration("/dev/does-not-exist", "PACSAT-12", "");
  StartProgram();
  ASSERT_TRUE(WaitForCleanExit());
  PaneText after = pane().Capture();
  EXPECT_TRUE(ShowsFatalBox(after, 10, "      I/O error: COM1 not installed!"));

  // One plain line: the device, then why it could not be used.
  std::string errors = StandardError();
  const std::string device = "/dev/does-not-exist: ";
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_EQ(errors.rfind(device, 0), 0u) << errors;
  EXPECT_NE(errors.find("No such file or directory"), std::string::npos) << errors;
  for (char c : errors) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << errors;
}

TEST_F(FatalScreenTest, SimulatorOptionItCannotTakeIsNamedInTheBox) {
  WriteConfiguration("SIM:drop-at=20000,noize=1e-4", "PACSAT-12", "");
  StartProgram();
  ASSERT_TRUE(WaitForCleanExit());
  PaneText after = pane().Capture();
  int title = after.FindRow("WARNING! FATAL ERROR");
  ASSERT_GE(title, 3) << after.Dump();
  EXPECT_TRUE(ShowsFatalBox(after, title - 2, "      Unknown SIM option \"noize=1e-4\""));
}

// A misspelt scheme, or agw:// without its port, must not open the port address's /dev/ttyS0
// and type the start-up commands there: the program ends and names the value.
class UnknownDeviceFormTest : public TerminalTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(UnknownDeviceFormTest, EndsTheProgramNamingTheValue) {
  const std::string value = GetParam();
  WriteConfiguration(value, "PACSAT-12", "");
  StartProgram();
  ASSERT_TRUE(WaitForCleanExit());
  PaneText after = pane().Capture();
  int title = after.FindRow("WARNING! FATAL ERROR");
  ASSERT_GE(title, 3) << after.Dump();
  EXPECT_TRUE(ShowsFatalBox(after, title - 2, "      I/O error: COM1 not installed!"));
  const std::string errors = StandardError();
  EXPECT_EQ(errors.rfind(value + ": ", 0), 0u) << errors;
  EXPECT_EQ(errors.find("/dev/ttyS"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Forms, UnknownDeviceFormTest,
                         ::testing::Values("agw://localhost", "rfc2271://tnc:4001"));

// In the operator's own terminal the line naming the device stands where the cursor was
// left, on row 24 eight rows below the box; the shell's next line (which makes the full pane
// scroll by one) goes on under it.
TEST_F(FatalScreenTest, DeviceErrorStandsBelowTheBox) {
  WriteConfiguration("/dev/does-not-exist", "PACSAT-12", "");
  errorsOnPane = true;
  StartProgram();
  ASSERT_TRUE(WaitForText("EXIT=0"));
  PaneText after = pane().Capture();
  int notice = after.FindRow("/dev/does-not-exist: No such file or directory");
  ASSERT_GE(notice, 23) << after.Dump();
  EXPECT_TRUE(after.Row(notice).starts_with("/dev/does-not-exist: ")) << after.Dump();
  EXPECT_TRUE(ShowsFatalBox(after, notice - 14, "      I/O error: COM1 not installed!"));
  EXPECT_EQ(after.Row(notice + 1), "EXIT=0") << after.Dump();
}

}  // namespace

// The real program in a real terminal: each test has a tmux server of its own with one pane
// of exactly the size asked for, running the program in a fresh station folder. A small shell
// script around the program records its process id, its standard error, its exit status and
// whether the terminal's settings were the same after it as before, then prints "EXIT=" and
// the status and stays, so the pane can be read after the program's end. Both the program and
// the pane have a lifetime of some minutes, in case a test is killed before its tear-down.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pane_colours.h"
#include "tmux_server.h"

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ORBLINK.CNF with the sixteen settings (line 10 naming `device`), then `sections`.
  void WriteConfiguration(const std::string& device, const std::string& satellite,
                          const std::string& sections);
  void WriteStationFile(const std::string& name, const std::string& content) const;
  std::string ReadStationFile(const std::string& name) const;
  bool StationFileExists(const std::string& name) const;
  // The names in the station folder, sorted.
  std::vector<std::string> StationFiles() const;

  // Starts the program under tmux in the station folder; with `keepLiveScreen` the pane
  // keeps what the program drew at its rows in the history after the program has ended.
  void StartProgram(int width = 80, int height = 25, bool keepLiveScreen = false);
  // Set before StartProgram: standard error goes to the pane, as in a user's terminal, instead
  // of the record StandardError reads.
  bool errorsOnPane = false;
  // Set before StartProgram: should the test be killed before its tear-down, the program gets
  // SIGHUP after this long and the pane goes this long after it, so nothing is left running.
  std::chrono::seconds programLifetime{300};

  // Polls about every 50 ms until `condition` holds or `limit` has passed; the failure names
  // `what` and shows the last pane.
  ::testing::AssertionResult WaitForPane(const std::string& what,
                                         const std::function<bool(const PaneText&)>& condition,
                                         std::chrono::seconds limit = kDefaultLimit);
  ::testing::AssertionResult WaitForText(const std::string& text,
                                         std::chrono::seconds limit = kDefaultLimit);
  // The same for any condition; `describe` says what was there at the end.
  ::testing::AssertionResult WaitUntil(const std::string& what,
                                       const std::function<bool()>& condition,
                                       const std::function<std::string()>& describe,
                                       std::chrono::seconds limit = kDefaultLimit);

  // The splash screen, a key, and the main screen with its status line drawn.
  ::testing::AssertionResult PassSplashScreen();

  // Waits for the program's end: its exit status and whether the terminal was restored.
  ::testing::AssertionResult WaitForExit(int& status, bool& terminalRestored);
  // WaitForExit, then the shell's "EXIT=0" on the pane: a failure unless the program ended
  // with status 0 and left the terminal settings as they were.
  ::testing::AssertionResult WaitForCleanExit();
  std::string StandardError() const;
  // The program's process id, once the script has started it; 0 before.
  int ProgramPid() const;

  TmuxServer& pane() { return *tmux_; }

  static constexpr std::chrono::seconds kDefaultLimit{20};

  std::string root;     // the test's temporary folder: the script and its records
  std::string station;  // root/station, the program's current directory

 private:
  std::unique_ptr<TmuxServer> tmux_;
};

// The box the exit and fatal screens draw from column 16 to 65, seven rows from `top`.
::testing::AssertionResult ShowsBoxAt(const PaneText& pane, int top);
// A text of a box begins at `column` of `row`: a character there, a blank before it.
::testing::AssertionResult TextBeginsAt(const PaneText& pane, int column, int row);

/*
 * Runs the program in a private tmux pane and lets a test wait for what it shows or leaves on
 * disk. SetUp makes the folders, the test writes its station files, and StartProgram writes a
 * shell script and launches it in the pane. The script reports back through files in root: the
 * process id, standard error and, at the end, the exit status. All waiting ends up in WaitUntil,
 * which polls either the pane or those files. TearDown takes the terminal away first, then sees
 * that the program has gone, and removes the folder last.
 */
#include "terminal_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/platform_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Within single quotes the shell treats only the quote itself specially, so each one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// True while `pid` is a live process running the program (not a zombie, not a reused id).
bool ProgramAlive(int pid) {
  // Signal 0 delivers nothing and only asks whether the process exists. Ids of 0 or less are
  // refused first, because kill would take them as process groups.
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error) return false;
  // The link in /proc is already resolved, so the configured path must be resolved too before the
  // two can compare equal.
  fs::path binary = fs::weakly_canonical(ORBLINK_BINARY, error);
  return exe == binary;
}

}  // namespace

void TerminalTest::SetUp() {
  // The skip returns from here with root empty and no tmux server. TearDown still runs, and a
  // derived SetUp has to test IsSkipped before it goes on.
  if (!TmuxServer::Installed()) GTEST_SKIP() << "tmux is not installed";
  root = MakeTempFolder();
  ASSERT_FALSE(root.empty());
  station = root + "/station";
  fs::create_directory(station);
  tmux_ = std::make_unique<TmuxServer>();
}

void TerminalTest::TearDown() {
  int pid = ProgramPid();
  tmux_.reset();  // kills the server, and with it the pane (the program gets SIGHUP)
  if (ProgramAlive(pid)) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ProgramAlive(pid) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(kPollInterval);
    }
    // Asked again because the loop also ends when the program has gone by itself. A program that
    // outlives the hangup by ten seconds is killed, so that it does not run on in a removed
    // folder, and the test fails.
    if (ProgramAlive(pid)) {
      ::kill(pid, SIGKILL);
      ADD_FAILURE() << "the program did not end when its terminal went away";
    }
  }
  RemoveTree(root);
}

void TerminalTest::WriteConfiguration(const std::string& device, const std::string& satellite,
                                      const std::string& sections) {
  // The settings are fixed text, so a test that needs another value edits the written file, as the
  // ser2net test does by replacing FLOW=N. `sections` follows the last newline unchanged and must
  // bring its own line ends.
  std::string text =
      "# ORBLINK.CNF of a terminal test\n"
      "BAUD=9600\n"
      "DATABITS=8\n"
      "PARITY=N\n"
      "STOPBITS=1\n"
      "FLOW=N\n"
      "PORT=$3F8\n"
      "IRQ=4\n"
      "SNOW=N\n"
      "DIRECTVIDEO=Y\n"
      "DEVICE=" +
      device +
      "\n"
      "MYCALL=N0CALL\n"
      "CLOCKDIR=W\n"
      "CLOCKHOURS=0\n"
      "SATELLITE=" +
      satellite +
      "\n"
      "DCD=L\n"
      "SORT=T\n" +
      sections;
  WriteStationFile("ORBLINK.CNF", text);
}

void TerminalTest::WriteStationFile(const std::string& name, const std::string& content) const {
  // Binary mode keeps line ends such as \r\n exactly as given. The stream closes on return, so a
  // program started next reads the whole file.
  std::ofstream out(station + "/" + name, std::ios::binary);
  out << content;
}

std::string TerminalTest::ReadStationFile(const std::string& name) const {
  return ReadWholeFile(station + "/" + name);
}

bool TerminalTest::StationFileExists(const std::string& name) const {
  return fs::exists(station + "/" + name);
}

std::vector<std::string> TerminalTest::StationFiles() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(station, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets a test compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void TerminalTest::StartProgram(int width, int height, bool keepLiveScreen) {
  // Already quoted here; the script appends names such as /program.pid outside the quotes, and the
  // shell joins the two into one word.
  std::string records = ShellQuote(root);
  // The inner sh writes its own id and then becomes the program through exec, so program.pid names
  // the program and not `timeout`. With --foreground the program can still read from the terminal.
  // The status is written to status.tmp and renamed, so whoever sees status.txt sees a complete
  // record. The final sleep keeps the pane open for reading.
  std::string script =
      "cd " + ShellQuote(station) +
      " || exit 1\n"
      "before=$(stty -g)\n"
      "timeout --foreground -s HUP " +
      std::to_string(programLifetime.count()) + " sh -c 'echo $$ > \"$0\"; exec \"$1\"' " +
      records + "/program.pid " + ShellQuote(ORBLINK_BINARY) +
      (errorsOnPane ? "" : " 2> " + records + "/stderr.txt") +
      "\n"
      "status=$?\n"
      "after=$(stty -g)\n"
      "if [ \"$before\" = \"$after\" ]; then terminal=restored; else terminal=changed; fi\n"
      "echo \"$status $terminal\" > " +
      records + "/status.tmp && mv " + records + "/status.tmp " + records +
      "/status.txt\n"
      "echo \"EXIT=$status\"\n"
      "exec sleep " +
      std::to_string(programLifetime.count()) + "\n";
  {
    // The inner block closes the stream, so the script is complete on disk before tmux runs it.
    std::ofstream out(root + "/run.sh", std::ios::binary);
    out << script;
  }
  std::string problem;
  // A failed assertion returns from StartProgram only; the calling test carries on unless it
  // checks for the failure.
  ASSERT_TRUE(tmux_->Start("sh " + ShellQuote(root + "/run.sh"), station, width, height,
                           keepLiveScreen, problem))
      << problem;
}

::testing::AssertionResult TerminalTest::WaitUntil(const std::string& what,
                                                   const std::function<bool()>& condition,
                                                   const std::function<std::string()>& describe,
                                                   std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition comes before the deadline, so it is tried at least once, and once more after
    // the last sleep.
    if (condition()) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionFailure()
         << "waited " << limit.count() << " s for " << what << "; at the end:\n"
         << describe();
}

::testing::AssertionResult TerminalTest::WaitForPane(
    const std::string& what, const std::function<bool(const PaneText&)>& condition,
    std::chrono::seconds limit) {
  // Kept outside the condition so that a failure shows the very capture that was judged, not a
  // later one.
  PaneText last;
  return WaitUntil(
      what,
      [&] {
        last = tmux_->Capture();
        return condition(last);
      },
      [&] { return last.Dump(); }, limit);
}

::testing::AssertionResult TerminalTest::WaitForText(const std::string& text,
                                                     std::chrono::seconds limit) {
  // The search goes row by row, so a text that wraps onto a second row is not found.
  return WaitForPane(
      "\"" + text + "\"", [&](const PaneText& pane) { return pane.Contains(text); }, limit);
}

::testing::AssertionResult TerminalTest::PassSplashScreen() {
  // The splash screen is the box from column 1, row 1 to column 80, row 24. It goes by itself
  // after some seconds, so a machine slow enough to miss it may find the main screen instead;
  // the key is then an ordinary character, which the main screen ignores.
  auto mainScreen = [](const PaneText& pane) {
    // Without a length, At takes the rest of the row: the twelve characters of the version must
    // fill columns 69 to 80 exactly.
    return pane.At(1, 24, 15) == "FTL0 MicroSat: " && pane.At(69, 24) == "ORBLINK v1.0";
  };
  ::testing::AssertionResult splash = WaitForPane("the splash screen", [&](const PaneText& pane) {
    // All four corners are required, so a box that is only partly drawn does not count yet.
    return (pane.At(1, 1, 1) == "┌" && pane.At(80, 1, 1) == "┐" && pane.At(1, 24, 1) == "└" &&
            pane.At(80, 24, 1) == "┘") ||
           mainScreen(pane);
  });
  if (!splash) return splash;
  if (!tmux_->SendKeys({"Space"})) return ::testing::AssertionFailure() << "send-keys failed";
  return WaitForPane("the main screen", mainScreen);
}

::testing::AssertionResult TerminalTest::WaitForExit(int& status, bool& terminalRestored) {
  // The script creates this file only after the program has ended and the terminal settings have
  // been compared.
  std::string path = root + "/status.txt";
  ::testing::AssertionResult ended = WaitUntil(
      "the program's end", [&] { return fs::exists(path); },
      [&] { return tmux_->Capture().Dump(); });
  if (!ended) return ended;
  std::string record = ReadWholeFile(path);
  // The record looks like "0 restored\n": the number before the blank is the status, and the rest
  // must match to the newline. Both results are set only on success.
  size_t space = record.find(' ');
  if (space == std::string::npos) {
    return ::testing::AssertionFailure() << "status record \"" << record << "\"";
  }
  status = std::stoi(record.substr(0, space));
  terminalRestored = record.substr(space + 1) == "restored\n";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TerminalTest::WaitForCleanExit() {
  int status = -1;
  bool restored = false;
  ::testing::AssertionResult ended = WaitForExit(status, restored);
  if (!ended) return ended;
  if (status != 0) return ::testing::AssertionFailure() << "exit status " << status << ", not 0";
  if (!restored) {
    return ::testing::AssertionFailure() << "the terminal settings differ after the program";
  }
  // The script writes status.txt before it prints EXIT=, so the text may reach the pane a little
  // later and needs a wait of its own.
  return WaitForText("EXIT=0");
}

std::string TerminalTest::StandardError() const {
  // The script does not write this file when errorsOnPane is set.
  return root.empty() ? "" : ReadWholeFile(root + "/stderr.txt");
}

int TerminalTest::ProgramPid() const {
  if (root.empty()) return 0;
  std::string text = ReadWholeFile(root + "/program.pid");
  // The shell creates the file before echo fills it, so an empty record means the program has not
  // started yet.
  return text.empty() ? 0 : std::atoi(text.c_str());
}

::testing::AssertionResult ShowsBoxAt(const PaneText& pane, int top) {
  std::string horizontal;
  // Appended one by one because the line character takes several bytes in UTF-8. With 15 blanks
  // and a corner before them, the 48 lines fill columns 17 to 64, which puts the right corner in
  // column 65.
  for (int i = 0; i < 48; ++i) horizontal += "─";
  auto wrong = [&](int row, const std::string& expected) {
    return ::testing::AssertionFailure() << "row " << row << " should be \"" << expected << "\"\n"
                                         << pane.Dump();
  };
  std::string margin(15, ' ');
  for (int row = top; row <= top + 6; ++row) {
    std::string expected;
    if (row == top) {
      expected = margin + "┌" + horizontal + "┐";
    } else if (row == top + 6) {
      expected = margin + "└" + horizontal + "┘";
    } else {
      // The text inside the box is not judged, only its borders. Row drops trailing blanks, so
      // ending with the border means that nothing stands to the right of it.
      if (pane.At(1, row, 15) != margin || pane.At(16, row, 1) != "│" ||
          pane.At(65, row, 1) != "│" || !pane.Row(row).ends_with("│")) {
        return wrong(row, margin + "│" + "..." + "│");
      }
      continue;
    }
    if (pane.Row(row) != expected) return wrong(row, expected);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TextBeginsAt(const PaneText& pane, int column, int row) {
  // At gives an empty string outside the pane, which is neither a blank nor a character. Column 1
  // therefore never passes, having no blank before it.
  if (pane.At(column - 1, row, 1) == " " && pane.At(column, row, 1) != " " &&
      !pane.At(column, row, 1).empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "no text begins at column " << column << " of row " << row << ":\n"
         << pane.Dump();
}

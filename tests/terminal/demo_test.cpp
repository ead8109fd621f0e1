// The demonstration station of `make demo`: the real program against the simulated TNC and
// satellite (DEVICE=SIM), in real time, in a station folder made as tools/demo-station makes
// it. Terminal mode, a directory, a download, an upload, the review with its save, the
// rebuild, and the exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <regex>
#include <set>

#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "support/platform_fixture.h"
#include "support/upload_file.h"
#include "terminal_fixture.h"

namespace {

using std::chrono::seconds;

// A pass with the satellite: a connect may be answered busy first, and the link runs in real
// time, so these waits are long; a healthy pass takes some seconds.
constexpr seconds kPassLimit{60};

const char kStatusRow[] =
    "FTL0 MicroSat: PACSAT-12          MODE: SERVER         STANDBY      ORBLINK v1.0";
// A message the server takes: a PACSAT header, then the text.
const std::string kHelloFile =
    UploadFile("Hello from the demo station.\r\nThis file is waiting to be uploaded with F3.\r\n");

// What is wrong with a listing line of 76 characters, or "" when it follows the columns:
// number, size, to, from, time and date, title, read count.
std::string ListingLineProblem(const std::string& line) {
  static const std::regex number("[0-9A-F]{1,7} *");
  static const std::regex size("[0-9]{1,8} *");
  static const std::regex callsign("[^ ]{1,7} *");
  static const std::regex time(
      "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]  [0-3][0-9]-"
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[0-9]{4} ");
  static const std::regex count("[0-9]{1,3} *");
  if (line.size() != 76) return "not 76 characters";
  if (!std::regex_match(line.substr(0, 7), number)) return "number";
  if (!std::regex_match(line.substr(7, 8), size)) return "size";
  if (!std::regex_match(line.substr(15, 7), callsign)) return "to";
  if (!std::regex_match(line.substr(22, 7), callsign)) return "from";
  if (!std::regex_match(line.substr(29, 22), time)) return "time and date";
  if (!std::regex_match(line.substr(73, 3), count)) return "read count";
  return "";
}

std::string Trimmed(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

class DemoTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string configuration = ReadWholeFile(ORBLINK_SOURCE_DIR "/examples/ORBLINK-SIM.CNF");
    ASSERT_FALSE(configuration.empty());
    WriteStationFile("ORBLINK.CNF", configuration);
    // A first request asks only for files newer than its stamp: the demo starts a month back.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%08X\r\n",
                  static_cast<unsigned>(std::time(nullptr) - 30 * 86400));
    for (const char* name : {"ORTIME.ALL", "ORTIME.MY", "ORTIME.BUL"}) {
      WriteStationFile(name, stamp);
    }
    WriteStationFile("HELLO.OUT", kHelloFile);
  }

  ::testing::AssertionResult ReachMainScreen() {
    StartProgram();
    ::testing::AssertionResult splash = PassSplashScreen();
    if (!splash) return splash;
    return WaitForPane("the status line",
                       [](const PaneText& p) { return p.Row(24) == kStatusRow; });
  }

  ::testing::AssertionResult WaitForField(int column, const std::string& text,
                                          seconds limit = kDefaultLimit) {
    int length = static_cast<int>(FromUtf8(text).size());
    return WaitForPane(
        "\"" + text + "\" at column " + std::to_string(column) + " of the status line",
        [&](const PaneText& p) { return p.At(column, 24, length) == text; }, limit);
  }

  ::testing::AssertionResult WaitForIdle(seconds limit = kPassLimit) {
    return WaitForField(56, "STANDBY  ", limit);
  }

  // Alt-X, the exit box, exit code 0 and the terminal as it was.
  void ExitTheProgram() {
    ASSERT_TRUE(pane().SendKeys({"M-x"}));
    ASSERT_TRUE(WaitForCleanExit());
    PaneText last = pane().Capture();
    EXPECT_TRUE(ShowsBoxAt(last, 10));
    EXPECT_EQ(last.Row(24), "EXIT=0") << last.Dump();
  }

  std::vector<std::string> FilesEndingWith(const std::string& extension) const {
    std::vector<std::string> found;
    for (const std::string& name : StationFiles()) {
      if (name.size() > extension.size() && name.ends_with(extension)) found.push_back(name);
    }
    return found;
  }
};

TEST_F(DemoTest, TerminalModeReachesTheTncAndAnUploadArrivesWhole) {
  ASSERT_TRUE(ReachMainScreen());

  // Terminal mode: what is typed goes to the TNC, whose answer shows in the terminal area.
  ASSERT_TRUE(pane().SendKeys({"M-t"}));
  ASSERT_TRUE(WaitForField(35, "MODE: TERMINAL"));
  ASSERT_TRUE(pane().Type("mycall N0CALL"));
  ASSERT_TRUE(pane().SendKeys({"Enter"}));
  // The start section set N0CALL over the TNC's own NOCALL; only this command can answer so.
  ASSERT_TRUE(WaitForText("MYCALL was N0CALL"));
  EXPECT_LE(pane().Capture().FindRow("MYCALL was N0CALL"), 22);
  ASSERT_TRUE(pane().SendKeys({"M-t"}));
  ASSERT_TRUE(WaitForField(35, "MODE: SERVER  "));

  // F3 sends the first .OUT file; once the pass has ended it is kept under the number the
  // server gave it.
  ASSERT_TRUE(pane().SendKeys({"F3"}));
  ASSERT_TRUE(WaitForText("Initiating upload of <HELLO.OUT>", kPassLimit));
  ASSERT_TRUE(WaitForText("Upload accepted.", kPassLimit));
  PaneText accepted = pane().Capture();
  int numberRow = accepted.FindRow("File number: ");
  ASSERT_GT(numberRow, 0) << accepted.Dump();
  std::string given = accepted.Row(numberRow);
  given = given.substr(given.find("File number: ") + 13, 6);
  given.erase(0, std::min(given.find_first_not_of('0'), given.size() - 1));
  ASSERT_TRUE(WaitForText("Upload successful.", kPassLimit));
  ASSERT_TRUE(WaitForIdle());
  std::vector<std::string> uploaded = FilesEndingWith(".UL");
  ASSERT_EQ(uploaded.size(), 1u) << ::testing::PrintToString(StationFiles());
  EXPECT_EQ(uploaded[0], given + ".UL");
  EXPECT_TRUE(ReadStationFile(uploaded[0]) == kHelloFile);
  EXPECT_FALSE(StationFileExists("HELLO.OUT"));

  ExitTheProgram();
}

TEST_F(DemoTest, DirectoryDownloadReviewAndRebuild) {
  ASSERT_TRUE(ReachMainScreen());

  // F1, All: the link field goes CONNECT, then DIRECTORY; the headers are listed as they come.
  ASSERT_TRUE(pane().SendKeys({"F1"}));
  ASSERT_TRUE(WaitForText("[A]ll, [B]ulletin, [P]ersonal, [S]earch (CR to ALL):"));
  ASSERT_TRUE(pane().SendKeys({"a"}));
  ASSERT_TRUE(WaitForField(56, "CONNECT"));
  ASSERT_TRUE(WaitForField(56, "DIRECTORY", kPassLimit));
  // A line counts once two captures in a row show it, so that a line caught while it was
  // being drawn is not taken for a whole one.
  std::set<std::string> listed, previous;
  ASSERT_TRUE(WaitForPane(
      "the end of the directory",
      [&](const PaneText& p) {
        std::set<std::string> now;
        for (int row = 1; row <= 22; ++row) {
          if (p.At(32, row, 1) == ":" && p.At(35, row, 1) == ":" && p.At(77, row) == "    ") {
            now.insert(p.At(1, row, 76));
          }
        }
        for (const std::string& line : now) {
          if (previous.count(line) != 0) listed.insert(line);
        }
        previous = now;
        return p.Contains("Successful Directory Request");
      },
      kPassLimit));
  ASSERT_TRUE(WaitForIdle());
  ASSERT_FALSE(listed.empty());
  for (const std::string& line : listed) EXPECT_EQ(ListingLineProblem(line), "") << line;

  std::string directory = ReadStationFile("PACSAT.DIR");
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.size() % 74, 0u) << directory.size();
  EXPECT_GE(directory.size() / 74, listed.size());

  // F2 with the number of the smallest file listed: it arrives whole as <number>.DL.
  std::string smallest;
  long smallestSize = 0;
  for (const std::string& line : listed) {
    long size = std::stol(line.substr(7, 8));
    if (smallest.empty() || size < smallestSize) {
      smallest = line;
      smallestSize = size;
    }
  }
  std::string number = Trimmed(smallest.substr(0, 7));
  ASSERT_TRUE(pane().SendKeys({"F2"}));
  ASSERT_TRUE(WaitForText("Enter file number: 0x"));
  ASSERT_TRUE(pane().Type(number));
  ASSERT_TRUE(pane().SendKeys({"Enter"}));
  std::string shownNumber = "0x" + std::string(6 - number.size(), '0') + number;
  ASSERT_TRUE(WaitForText("Initiating Download of <" + shownNumber + ">", kPassLimit));
  ASSERT_TRUE(WaitForText("Download sussesfull.", kPassLimit));
  ASSERT_TRUE(WaitForIdle());
  ASSERT_TRUE(StationFileExists(number + ".DL")) << ::testing::PrintToString(StationFiles());
  EXPECT_EQ(static_cast<long>(ReadStationFile(number + ".DL").size()), smallestSize);

  // F5: the review with its header and key bar; W saves the listing, ESC leaves.
  ASSERT_TRUE(pane().SendKeys({"F5"}));
  ASSERT_TRUE(WaitForField(35, "MODE: REVIEW  "));
  ASSERT_TRUE(WaitForPane("the review", [](const PaneText& p) {
    return p.Row(1) ==
               "Msg#   Size    To     From         Time/Date       Title                 Read" &&
           p.Row(25) ==
               "    PgUp/PgDn:Pages   ↑/↓:Scrolls  Home:Top   End:Bottom   W:Write  ESC:Exit";
  }));
  ASSERT_TRUE(pane().SendKeys({"w"}));
  ASSERT_TRUE(WaitForText(" Save Screen mode "));
  ASSERT_TRUE(WaitForText("Enter Filename (CR to quit): "));
  ASSERT_TRUE(pane().Type("LISTING.TXT"));
  ASSERT_TRUE(pane().SendKeys({"Enter"}));
  ASSERT_TRUE(WaitForPane("the save dialog to close", [](const PaneText& p) {
    return !p.Contains(" Save Screen mode ") && p.At(35, 24, 14) == "MODE: REVIEW  ";
  }));
  std::string saved = ReadStationFile("LISTING.TXT");
  std::vector<std::string> savedLines;
  for (size_t start = 0; start < saved.size();) {
    size_t end = saved.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at the end of the file";
    savedLines.push_back(saved.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(savedLines.size(), directory.size() / 74);
  for (const std::string& line : savedLines) EXPECT_EQ(ListingLineProblem(line), "") << line;
  for (const std::string& line : listed) {
    EXPECT_NE(std::find(savedLines.begin(), savedLines.end(), line), savedLines.end())
        << "listed during the directory but not in the saved review: " << line;
  }
  ASSERT_TRUE(pane().SendKeys({"Escape"}));
  ASSERT_TRUE(WaitForPane("the main screen after the review", [](const PaneText& p) {
    return p.Row(24) == kStatusRow &&
           p.Row(25) ==
               " AltH-Help │ AltX-Exit │ F1-Directory │ F2-Download │ F3-Upload │ F5-Review";
  }));

  // Alt-R with the offered 7 days: the old directory file becomes PACSAT.BAK.
  ASSERT_TRUE(pane().SendKeys({"M-r"}));
  ASSERT_TRUE(WaitForText("How many days entries do you wish to keep? [7]: "));
  ASSERT_TRUE(pane().SendKeys({"Enter"}));
  ASSERT_TRUE(WaitForText("<Press Any Key to continued>"));
  ASSERT_TRUE(pane().SendKeys({"Space"}));
  ASSERT_TRUE(WaitForPane("the rebuild dialog to close", [](const PaneText& p) {
    return !p.Contains("<Press Any Key to continued>");
  }));
  EXPECT_EQ(ReadStationFile("PACSAT.BAK"), directory);
  std::string rebuilt = ReadStationFile("PACSAT.DIR");
  EXPECT_EQ(rebuilt.size() % 74, 0u);
  EXPECT_LE(rebuilt.size(), directory.size());

  ExitTheProgram();
}

// SIGHUP while the largest file comes down: the download is broken off, the program ends
// with exit code 0 and the terminal as it was, and the partial file is an exact prefix of the
// satellite's file (whose header holds times from the moment the simulator started, some
// second between the program's start and its main screen). The simulated TNC still has
// seconds of the file to deliver after the disconnect, so whether the orderly end finishes
// before its limit is not looked at here.
TEST_F(DemoTest, SighupInMidDownloadKeepsAnExactPrefix) {
  const int64_t startedAfter = std::time(nullptr);
  ASSERT_TRUE(ReachMainScreen());
  const int64_t startedBefore = std::time(nullptr);
  SimFile largest = DemoSimConfig("N0CALL", "PACSAT-12", startedAfter).files.front();
  for (const SimFile& file : DemoSimConfig("N0CALL", "PACSAT-12", startedAfter).files) {
    if (file.body.size() > largest.body.size()) largest = file;
  }
  ASSERT_GT(largest.body.size(), 100000u);
  char number[16];
  std::snprintf(number, sizeof number, "%X", largest.number);

  ASSERT_TRUE(pane().SendKeys({"F2"}));
  ASSERT_TRUE(WaitForText("Enter file number: 0x"));
  ASSERT_TRUE(pane().Type(number));
  ASSERT_TRUE(pane().SendKeys({"Enter"}));
  ASSERT_TRUE(WaitForPane(
      "some thousand bytes received",
      [](const PaneText& p) {
        int row = p.FindRow("Received: ");
        return row > 0 && std::atol(p.At(11, row).c_str()) > 5000;
      },
      kPassLimit));
  int pid = ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  ASSERT_TRUE(WaitForCleanExit());

  std::string partialName = std::string(number) + ".PDL";
  ASSERT_TRUE(StationFileExists(partialName)) << ::testing::PrintToString(StationFiles());
  EXPECT_FALSE(StationFileExists(std::string(number) + ".DL"));
  std::string partial = ReadStationFile(partialName);
  EXPECT_GT(partial.size(), 5000u);
  bool prefix = false;
  for (int64_t now = startedAfter; now <= startedBefore && !prefix; ++now) {
    for (const SimFile& file : DemoSimConfig("N0CALL", "PACSAT-12", now).files) {
      if (file.number != largest.number) continue;
      std::string whole = FileContents(file);
      prefix = partial.size() < whole.size() && whole.compare(0, partial.size(), partial) == 0;
    }
  }
  EXPECT_TRUE(prefix) << "the partial file of " << partial.size()
                      << " bytes is no prefix of the satellite's file";
}

}  // namespace

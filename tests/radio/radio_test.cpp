// The station on a real radio link: the real program with DEVICE=agw://127.0.0.1:PORT, its
// Dire Wolf and the satellite's Dire Wolf at 9600 bit/s on a channel of our own (each
// instance's transmitted samples, written through an ALSA file device into a FIFO, played in
// real time into the other's UDP audio input), the satellite being the simulator's FTL0 server
// behind its own AGW client. A directory, a download of about 20 KB, an upload, then a channel
// that goes silent in the middle of a download and the resume on the next pass: every file
// arrives identical. Skipped where Dire Wolf is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "radio_satellite.h"
#include "sim/pacsat_header.h"
#include "support/platform_fixture.h"
#include "terminal_fixture.h"

namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

constexpr int kSampleRate = 48000;

// The time since the test began, for the log of its steps.
double Elapsed() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Step(const char* what) {
  std::printf("[ radio    ] %6.1f s  %s\n", Elapsed(), what);
}

bool DireWolfInstalled() {
  return std::system("command -v direwolf > /dev/null 2>&1") == 0;
}

int RadioBits() {
  const char* bits = std::getenv("ORBLINK_RADIO_BITS");
  return bits != nullptr && std::atoi(bits) > 0 ? std::atoi(bits) : 9600;
}

// The longest one step of a pass may take: 120 s at 9600 bit/s, in proportion longer at a
// slower rate (a 20 KB download at 1200 bit/s takes some 3 minutes).
seconds PassLimit() {
  return seconds(120 * std::max(1, 9600 / RadioBits()));
}

std::string HexNumber(uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", number);
  return text;
}

// One Dire Wolf: its folder (its HOME, with the ALSA file device), FIFO and ports.
struct DireWolf {
  std::string folder;
  int agwPort = 0;
  int kissPort = 0;
  int audioPort = 0;
  ChildProcess process;

  [[nodiscard]] bool Prepare(const std::string& at, const std::string& call) {
    folder = at;
    agwPort = FreePort();
    kissPort = FreePort();
    audioPort = FreePort();
    fs::create_directories(folder);
    if (::mkfifo((folder + "/transmit.fifo").c_str(), 0600) != 0) return false;
    std::ofstream(folder + "/.asoundrc") << "pcm.radio { type file; slave.pcm \"null\"; file \""
                                         << folder << "/transmit.fifo\"; format \"raw\" }\n";
    // FRACK and RETRY short, so that a silent channel ends a link in some seconds.
    std::ofstream(folder + "/direwolf.conf")
        << "ADEVICE UDP:" << audioPort << " radio\nARATE " << kSampleRate
        << "\nACHANNELS 1\nCHANNEL 0\nMYCALL " << call << "\nMODEM " << RadioBits() << "\nAGWPORT "
        << agwPort << "\nKISSPORT " << kissPort << "\nTXDELAY 10\nMAXFRAME 7\nFRACK 2\nRETRY 4\n";
    return agwPort != 0 && kissPort != 0 && audioPort != 0;
  }
  [[nodiscard]] bool Start() {
    return process.Start({"direwolf", "-c", "direwolf.conf", "-t", "0"}, folder,
                         folder + "/direwolf.log");
  }
  // Links this instance has seen end, by either side or by giving up.
  size_t LinksEnded() const {
    const std::string log = ReadWholeFile(folder + "/direwolf.log");
    size_t count = 0;
    for (size_t at = log.find("Disconnected from"); at != std::string::npos;
         at = log.find("Disconnected from", at + 1)) {
      ++count;
    }
    return count;
  }
  bool Ready() const {
    return ReadWholeFile(folder + "/direwolf.log").find("Ready to accept AGW client") !=
           std::string::npos;
  }
};

class RadioTest : public TerminalTest {
 protected:
  void SetUp() override {
    if (!DireWolfInstalled()) {
      GTEST_SKIP() << "direwolf is not installed: the real-radio scenario is skipped "
                      "(tools/install-deps installs it)";
    }
    TerminalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Time for every step of the test at its limit.
    programLifetime = 8 * PassLimit();
    const std::string radio = root + "/radio";
    ASSERT_TRUE(ground.Prepare(radio + "/ground", "N0CALL"));
    ASSERT_TRUE(sky.Prepare(radio + "/sky", "PACSAT-12"));
    // The channel first: an instance's ALSA file device waits for its FIFO's reader.
    ASSERT_TRUE(channel.Start({ORBLINK_RADIO_CHANNEL, std::to_string(kSampleRate),
                               ground.folder + "/transmit.fifo", std::to_string(ground.audioPort),
                               sky.folder + "/transmit.fifo", std::to_string(sky.audioPort)},
                              radio, radio + "/channel.log", true));
    ASSERT_TRUE(ground.Start());
    ASSERT_TRUE(sky.Start());
    ASSERT_TRUE(WaitUntil(
        "both Dire Wolf instances ready", [&] { return ground.Ready() && sky.Ready(); },
        [&] { return ReadWholeFile(ground.folder + "/direwolf.log"); }, seconds(20)));
    ASSERT_TRUE(satellite.Start({ORBLINK_RADIO_SATELLITE, std::to_string(sky.agwPort)}, radio,
                                radio + "/satellite.log"));
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const std::string& log : {ground.folder + "/direwolf.log", sky.folder + "/direwolf.log",
                                     root + "/radio/satellite.log"}) {
        const std::string text = ReadWholeFile(log);
        std::printf("---- %s (end)\n%s\n", log.c_str(),
                    text.substr(text.size() > 3000 ? text.size() - 3000 : 0).c_str());
      }
    }
    TerminalTest::TearDown();
    satellite.Stop();
    ground.process.Stop();
    sky.process.Stop();
    channel.Stop();
  }

  ::testing::AssertionResult WaitForField(const std::string& text, seconds limit = PassLimit()) {
    return WaitForPane(
        "\"" + text + "\" in the link field",
        [&](const PaneText& p) { return p.At(56, 24, static_cast<int>(text.size())) == text; },
        limit);
  }

  // F2 with a file number; waits until <number>.DL is there. The bytes per second of the
  // download are measured from the first data in the partial file to the last.
  ::testing::AssertionResult Download(const std::string& number, bool typeNumber,
                                      double* bytesPerSecond) {
    if (!pane().SendKeys({"F2"})) return ::testing::AssertionFailure() << "F2";
    if (typeNumber) {
      ::testing::AssertionResult prompt = WaitForText("Enter file number: 0x");
      if (!prompt) return prompt;
      pane().Type(number);
      pane().SendKeys({"Enter"});
    }
    return WaitForDownload(number, bytesPerSecond);
  }
  ::testing::AssertionResult WaitForDownload(const std::string& number, double* bytesPerSecond) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point first{}, last{};
    size_t firstSize = 0, lastSize = 0;
    ::testing::AssertionResult done = WaitUntil(
        number + ".DL",
        [&] {
          const size_t size = ReadStationFile(number + ".PDL").size();
          if (size > 0 && first == Clock::time_point{}) {
            first = Clock::now();
            firstSize = size;
          }
          if (size > lastSize) {
            last = Clock::now();
            lastSize = size;
          }
          return StationFileExists(number + ".DL");
        },
        [&] { return pane().Capture().Dump(); }, PassLimit());
    if (done && bytesPerSecond != nullptr && last > first) {
      *bytesPerSecond = static_cast<double>(lastSize - firstSize) /
                        std::chrono::duration<double>(last - first).count();
    }
    return done;
  }

  DireWolf ground;
  DireWolf sky;
  ChildProcess channel;
  ChildProcess satellite;
};

TEST_F(RadioTest, DirectoryDownloadUploadAndAResumeAfterTheChannelWentSilent) {
  const SimConfig config = RadioSatelliteConfig(std::time(nullptr));
  const SimFile& large = config.files[1];
  const SimFile& resumed = config.files[2];
  WriteConfiguration("agw://127.0.0.1:" + std::to_string(ground.agwPort), "PACSAT-12",
                     "*** TOP_CMD_START\necho off\n*** END_CMD_SETUP\n"
                     "*** TOP_CMD_END\necho on\n*** END_CMD_SETUP\n");
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%08X\r\n",
                static_cast<unsigned>(std::time(nullptr) - 40 * 86400));
  for (const char* name : {"ORTIME.ALL", "ORTIME.MY", "ORTIME.BUL"}) WriteStationFile(name, stamp);
  SimFile upload;
  upload.name = "HELLO   ";
  upload.extension = "TXT";
  upload.source = "N0CALL";
  upload.destination = "ALL";
  upload.title = "Over Dire Wolf";
  upload.userFileName = "HELLO.TXT";
  upload.body = "Sent through two Dire Wolf instances.\r\n";
  const std::string outgoing = FileContents(upload);
  WriteStationFile("HELLO.OUT", outgoing);

  StartProgram();
  ASSERT_TRUE(PassSplashScreen());
  ASSERT_TRUE(WaitForField("STANDBY  ", seconds(30)));

  Step("the directory");
  // The directory.
  ASSERT_TRUE(pane().SendKeys({"F1"}));
  ASSERT_TRUE(WaitForText("[A]ll, [B]ulletin, [P]ersonal, [S]earch (CR to ALL):"));
  ASSERT_TRUE(pane().SendKeys({"a"}));
  ASSERT_TRUE(WaitForField("DIRECTORY"));
  ASSERT_TRUE(WaitForText("Successful Directory Request", PassLimit()));
  ASSERT_TRUE(WaitForField("STANDBY  "));
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size(), config.files.size() * 74);

  Step("a download of about 20 KB");
  // A download of about 20 KB.
  double bytesPerSecond = 0;
  const std::string largeNumber = HexNumber(large.number);
  ASSERT_TRUE(Download(largeNumber, true, &bytesPerSecond));
  EXPECT_EQ(ReadStationFile(largeNumber + ".DL"), FileContents(large));
  std::printf("[ radio    ] %d bit/s: %zu bytes of download data at %.0f bytes/s\n", RadioBits(),
              FileContents(large).size(), bytesPerSecond);
  ASSERT_TRUE(WaitForField("STANDBY  "));

  Step("the upload");
  // The upload; it is kept under the number the server gave it.
  ASSERT_TRUE(pane().SendKeys({"F3"}));
  ASSERT_TRUE(WaitForText("Upload successful.", PassLimit()));
  ASSERT_TRUE(WaitForField("STANDBY  "));
  std::string uploaded;
  for (const std::string& name : StationFiles()) {
    if (name.ends_with(".UL")) uploaded = name;
  }
  ASSERT_FALSE(uploaded.empty()) << ::testing::PrintToString(StationFiles());
  EXPECT_EQ(ReadStationFile(uploaded), outgoing);
  Step("the upload down again");
  // Down again: the server's copy has the same body behind its header.
  const std::string uploadedNumber = uploaded.substr(0, uploaded.size() - 3);
  ASSERT_TRUE(Download(uploadedNumber, true, nullptr));
  EXPECT_TRUE(ReadStationFile(uploadedNumber + ".DL").ends_with(upload.body));
  ASSERT_TRUE(WaitForField("STANDBY  "));

  Step("a download, the channel muted in its middle");
  // The channel goes silent in the middle of a download (the satellite below the horizon);
  // ESC ends the pass once the link is given up, and the next pass resumes.
  const std::string resumedNumber = HexNumber(resumed.number);
  const std::string whole = FileContents(resumed);
  ASSERT_TRUE(pane().SendKeys({"F2"}));
  ASSERT_TRUE(WaitForText("Enter file number: 0x"));
  ASSERT_TRUE(pane().Type(resumedNumber));
  ASSERT_TRUE(pane().SendKeys({"Enter"}));
  ASSERT_TRUE(WaitUntil(
      "a third of the file",
      [&] { return ReadStationFile(resumedNumber + ".PDL").size() > whole.size() / 3; },
      [&] { return pane().Capture().Dump(); }, PassLimit()));
  const size_t groundEnded = ground.LinksEnded();
  const size_t skyEnded = sky.LinksEnded();
  channel.Input("mute\n");
  std::this_thread::sleep_for(seconds(3));
  ASSERT_TRUE(pane().SendKeys({"Escape"}));
  // Both ends give the link up on the silent channel before the next pass.
  ASSERT_TRUE(WaitUntil(
      "both Dire Wolf instances to give the link up",
      [&] { return ground.LinksEnded() > groundEnded && sky.LinksEnded() > skyEnded; },
      [&] { return pane().Capture().Dump(); }, PassLimit()));
  Step("the pass ended; the channel open again; the resume");
  channel.Input("unmute\n");
  const std::string partial = ReadStationFile(resumedNumber + ".PDL");
  ASSERT_LT(partial.size(), whole.size());
  EXPECT_EQ(partial, whole.substr(0, partial.size())) << "the partial file is a prefix";
  ASSERT_FALSE(StationFileExists(resumedNumber + ".DL"));
  ASSERT_TRUE(Download(resumedNumber, false, nullptr));  // F2 resumes the partial file
  EXPECT_EQ(ReadStationFile(resumedNumber + ".DL"), whole);
  ASSERT_TRUE(WaitForField("STANDBY  "));

  Step("the exit");
  ASSERT_TRUE(pane().SendKeys({"M-x"}));
  int status = -1;
  bool restored = false;
  ASSERT_TRUE(WaitForExit(status, restored));
  EXPECT_EQ(status, 0);
}

}  // namespace

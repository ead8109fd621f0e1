// The program through the real ser2net (Debian's package) in its relaying form: ser2net takes
// the program's RFC 2217 connection and relays it, as an RFC 2217 client itself, to the
// simulated TNC and satellite behind our own RFC 2217 server. The carrier, CTS and the break
// pass through a real RFC 2217 implementation in both roles. Skipped where ser2net is not
// installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <thread>

#include "peers/sim_rfc2217_server.h"
#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "support/platform_fixture.h"
#include "terminal_fixture.h"

namespace {

using std::chrono::seconds;

constexpr const char* kSer2net = "/usr/sbin/ser2net";
constexpr uint32_t kFileNumber = 0x1A2B;
constexpr seconds kPassLimit{60};
// A pass whose login was spoilt (ser2net may pass the carrier on ahead of the connect text's
// last bytes) is ended by the session watchdog after a minute of silence.
constexpr seconds kSpoiltPassLimit{100};

// A port that was free a moment ago.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

// ser2net in the foreground with a configuration of its own, ended with the test.
class Ser2net {
 public:
  Ser2net(const std::string& folder, int acceptPort, int serverPort) {
    const std::string yaml = folder + "/ser2net.yaml";
    std::ofstream(yaml) << "connection: &relay\n"
                        << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << acceptPort << "\n"
                        << "  connector: telnet(rfc2217),tcp,127.0.0.1," << serverPort << "\n";
    log_ = folder + "/ser2net.log";
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(kSer2net, kSer2net, "-n", "-d", "-u", "-c", yaml.c_str(), nullptr);
      ::_exit(127);
    }
  }
  ~Ser2net() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  const std::string& Log() const { return log_; }

 private:
  pid_t pid_ = -1;
  std::string log_;
};

class Ser2netTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::access(kSer2net, X_OK) != 0) {
      GTEST_SKIP() << "ser2net is not installed (Debian's package ser2net; tools/install-deps "
                      "installs it)";
    }
    const int64_t now = std::time(nullptr);
    sim.satelliteClockSeconds = now;
    sim.radioBitsPerSecond = 9600;
    sim.echo = false;
    sim.files = GenerateSimFiles(8, 3, now, "N0CALL");
    SimFile file;
    file.number = kFileNumber;
    file.name = "REPORT  ";
    file.extension = "BIN";
    file.source = "G0ABC";
    file.destination = "ALL";
    file.uploadTime = static_cast<uint32_t>(now - 3600);
    file.title = "Report";
    file.body = SeededBytes(6000, 5);
    sim.files.push_back(file);
    for (const char* name : {"ORTIME.ALL", "ORTIME.MY", "ORTIME.BUL"}) {
      WriteStationFile(name, "00000000\r\n");
    }
  }

  // Our server, ser2net before it, and the program under tmux with hardware flow control
  // through ser2net's port, on its main screen.
  ::testing::AssertionResult StartThroughSer2net() {
    server = std::make_unique<SimRfc2217Server>(sim);
    if (!server->Listening()) return ::testing::AssertionFailure() << "no server";
    const int port = FreePort();
    ser2net = std::make_unique<Ser2net>(root, port, server->Port());
    if (!WaitUntil(
            "ser2net to listen", [port] { return Accepts(port); },
            [this] { return ReadWholeLog(); }, seconds(10))) {
      return ::testing::AssertionFailure() << "ser2net did not start";
    }
    WriteConfiguration("rfc2217://127.0.0.1:" + std::to_string(port), "PACSAT-12", "");
    std::string configuration = ReadStationFile("ORBLINK.CNF");
    configuration.replace(configuration.find("FLOW=N"), 6, "FLOW=H");
    WriteStationFile("ORBLINK.CNF", configuration);
    StartProgram();
    ::testing::AssertionResult splash = PassSplashScreen();
    if (!splash) return splash;
    return WaitForIdle();
  }

  ::testing::AssertionResult WaitForIdle(seconds limit = kPassLimit) {
    return WaitForPane(
        "STANDBY in the link field",
        [](const PaneText& p) { return p.At(56, 24, 9) == "STANDBY  "; }, limit);
  }

  // F2 for the file, and the end of the pass.
  ::testing::AssertionResult Download(seconds limit = kPassLimit) {
    if (!pane().SendKeys({"F2"})) return ::testing::AssertionFailure() << "keys";
    // A queued partial file is resumed at once; otherwise the number is asked for.
    if (!StationFileExists("1A2B.PDL")) {
      ::testing::AssertionResult asked = WaitForText("Enter file number: 0x");
      if (!asked) return asked;
      if (!pane().Type("1a2b") || !pane().SendKeys({"Enter"})) {
        return ::testing::AssertionFailure() << "keys";
      }
    }
    ::testing::AssertionResult started = WaitForPane(
        "the download's link", [](const PaneText& p) { return p.At(56, 24, 9) != "STANDBY  "; });
    if (!started) return started;
    return WaitForIdle(limit);
  }

  std::string ReadWholeLog() const {
    std::ifstream in(ser2net->Log());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  SimConfig sim;
  std::unique_ptr<SimRfc2217Server> server;
  std::unique_ptr<Ser2net> ser2net;
};

TEST_F(Ser2netTest, DirectoryAndDownloadPassThroughSer2net) {
  ASSERT_TRUE(StartThroughSer2net());

  ASSERT_TRUE(pane().SendKeys({"F1"}));
  ASSERT_TRUE(WaitForText("[A]ll, [B]ulletin, [P]ersonal, [S]earch (CR to ALL):"));
  ASSERT_TRUE(pane().SendKeys({"a"}));
  ASSERT_TRUE(WaitForText("Successful Directory Request", kPassLimit));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size(), sim.files.size() * 74);

  ASSERT_TRUE(Download());
  ASSERT_TRUE(StationFileExists("1A2B.DL")) << pane().Capture().Dump();
  EXPECT_TRUE(ReadStationFile("1A2B.DL") == FileContents(sim.files.back()));
  // Every mode change begins with a break; each reached the TNC's line through ser2net.
  EXPECT_GE(server->Breaks(), 3);

  ASSERT_TRUE(pane().SendKeys({"M-x"}));
  int status = -1;
  bool restored = false;
  ASSERT_TRUE(WaitForExit(status, restored));
  EXPECT_EQ(status, 0);
}

// The link is lost in the middle of the file: the notice of the lost carrier comes through
// ser2net, the partial file is a prefix of the satellite's after every pass, and a later pass
// completes it.
TEST_F(Ser2netTest, ABrokenDownloadResumesThroughSer2net) {
  sim.faults.carrierLoss = {{1, 3000}};
  WriteStationFile("1A2B.PDL", "");
  ASSERT_TRUE(StartThroughSer2net());
  const std::string satellite = FileContents(sim.files.back());
  for (int pass = 1; pass <= 4 && !StationFileExists("1A2B.DL"); ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    ASSERT_TRUE(Download(kSpoiltPassLimit));
    if (StationFileExists("1A2B.PDL")) {
      const std::string partial = ReadStationFile("1A2B.PDL");
      EXPECT_TRUE(partial.size() < satellite.size() &&
                  satellite.compare(0, partial.size(), partial) == 0)
          << "the partial file of " << partial.size() << " bytes is no prefix";
    }
  }
  ASSERT_TRUE(StationFileExists("1A2B.DL")) << pane().Capture().Dump();
  EXPECT_TRUE(ReadStationFile("1A2B.DL") == satellite);
}

}  // namespace

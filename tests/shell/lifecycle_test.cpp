// Start-up, the main loop and the fatal error screen, on the fake serial device with a TNC
// that answers every command with its prompt.
#include "shell/lifecycle.h"

#include <gtest/gtest.h>

#include "ftl0/session.h"
#include "platform/doubles/fake_process.h"
#include "platform/platform.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "shell/splash.h"
#include "support/platform_fixture.h"

namespace {

const char kConfiguration[] =
    "BAUD=9600\nDATABITS=8\nPARITY=N\nSTOPBITS=1\nFLOW=N\nPORT=$3F8\nIRQ=4\nSNOW=N\n"
    "DIRECTVIDEO=Y\nDEVICE=/dev/ttyS0\nMYCALL=N0CALL\nCLOCKDIR=W\nCLOCKHOURS=0\n"
    "SATELLITE=PACSAT-12\nDCD=L\nSORT=T\n";

class Lifecycle : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetProgramState();
    serial.onTransmit = [this](uint8_t byte) {
      if (byte == '\r' || byte == 0x03) serial.InjectAt(clock.NowMs() + 1, "\rcmd:");
    };
  }
  void TearDown() override {
    ResetProgramState();
    PlatformFixture::TearDown();
  }
  // Runs the program; true when it ended through the process's Exit.
  bool Run(const std::vector<std::string>& arguments = {}) {
    struct TimeLimit {};
    clock.SetLimit(clock.NowMs() + 600000, [] { throw TimeLimit{}; });
    try {
      RunOrblink(arguments);
    } catch (const ProgramExit& exit) {
      exitCode = exit.code;
      return true;
    } catch (const TimeLimit&) {
      ADD_FAILURE() << "the program did not end\n" << ScreenText();
    }
    return false;
  }
  int exitCode = -1;
};

TEST_F(Lifecycle, MissingConfigurationGivesTheFatalScreen) {
  ASSERT_TRUE(Run());
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ScreenRow(12).substr(21, 20), "WARNING! FATAL ERROR");
  EXPECT_EQ(VideoCell(22, 12).attribute, 0xCE);
  EXPECT_EQ(ScreenRow(12).substr(42, 17), "- Program Aborted");
  EXPECT_EQ(ScreenRow(14).substr(18, 38), "      I/O error: ORBLINK.CNF not found");
  EXPECT_EQ(VideoCell(16, 10).character, 0xDA);
  EXPECT_EQ(VideoCell(65, 16).character, 0xD9);
  EXPECT_EQ(VideoCell(30, 14).attribute, 0x4F);
  EXPECT_EQ(gVideo.cursorRow, 24);
  EXPECT_EQ(gVideo.cursorColumn, 1);
  EXPECT_TRUE(serial.log.empty());  // the port is never touched
}

TEST_F(Lifecycle, MonochromeFatalScreenWithBwInAnyCase) {
  ASSERT_TRUE(Run({"/bw"}));
  EXPECT_EQ(VideoCell(22, 12).attribute, 0xF0);
  EXPECT_EQ(VideoCell(30, 14).attribute, 0x70);
}

TEST_F(Lifecycle, BwAsSecondArgumentHasNoEffect) {
  ASSERT_TRUE(Run({"x", "/BW"}));
  EXPECT_FALSE(gMonoDisplay);
  EXPECT_EQ(VideoCell(30, 14).attribute, 0x4F);
}

TEST_F(Lifecycle, SerialDeviceThatCannotBeOpened) {
  WriteStationFile("ORBLINK.CNF", kConfiguration);
  serial.openSucceeds = false;
  serial.openFailure = "No such file or directory";
  ASSERT_TRUE(Run());
  EXPECT_EQ(ScreenRow(14).substr(18, 36), "      I/O error: COM1 not installed!");
  EXPECT_NE(process.ExitNotice().find("No such file or directory"), std::string::npos);
}

TEST_F(Lifecycle, SettingOutOfRangeIsNamed) {
  std::string configuration = kConfiguration;
  configuration.replace(configuration.find("DATABITS=8"), 10, "DATABITS=9");
  WriteStationFile("ORBLINK.CNF", configuration);
  ASSERT_TRUE(Run());
  EXPECT_NE(ScreenRow(14).find("Setting 2"), std::string::npos) << ScreenRow(14);
}

TEST_F(Lifecycle, AlreadyConnectedAtStartIsTakenAsConnectedWithoutTheConnectMessage) {
  WriteStationFile("ORBLINK.CNF", kConfiguration);
  serial.SetModemStatus(serial.ModemStatus() | kMsrDcd);
  terminal.PressAt(0, ' ');
  terminal.PressAt(60000, keys::kF1);  // refused: the link is up
  terminal.DoWhen([this] { return clock.NowMs() >= 61000; },
                  [this] {
                    EXPECT_TRUE(gSession.connected);
                    EXPECT_EQ(ScreenRow(24).substr(55, 9), "STANDBY  ");
                    EXPECT_FALSE(ScreenShows("### CONNECTED"));
                    EXPECT_EQ(terminal.bells, 1);
                    serial.SetModemStatus(serial.ModemStatus() & static_cast<uint8_t>(~kMsrDcd));
                  });
  terminal.PressWhen([] { return !gSession.connected; }, keys::kAltX);
  EXPECT_FALSE(Run());
  EXPECT_EQ(terminal.bells, 2);  // the end of the session
}

TEST_F(Lifecycle, AByteIsHandledBeforeAKeyOfTheSamePass) {
  WriteStationFile("ORBLINK.CNF", kConfiguration);
  serial.onTransmit = nullptr;  // a silent TNC: nothing comes between the byte and the key
  terminal.PressAt(0, ' ');
  serial.InjectAt(60000, "Q");
  terminal.PressAt(60000, keys::kAltX);
  bool byteFirst = false;
  terminal.DoWhen([] { return ScreenShows("QDisconn"); }, [&byteFirst] { byteFirst = true; });
  EXPECT_FALSE(Run());
  EXPECT_TRUE(byteFirst);
}

// SIGTERM or SIGHUP once the station is up. The first runs the orderly end: the disconnect
// ESC sends, the shut-down's converse modes and end section, the exit screen; against a TNC
// that never answers, its prompt waits make it last some seconds, within the limit. A second
// signal ends at once, and so does a TNC that keeps the orderly end waiting past its limit by
// holding the line with CTS.
enum class SignalledTnc { kAnswers, kSilent, kHoldsCts };
struct SignalCase {
  const char* name;
  SignalledTnc tnc;
  bool secondSignal;  // when the TNC has been sent "conmode conver"
  bool orderlyEnd;    // the whole orderly end is sent and the exit screen shown
};

class TerminationSignal : public Lifecycle, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminationSignal, EndsInOrderOrAtOnceWithinTheLimit) {
  const SignalCase& c = GetParam();
  const std::string kOrderly =
      "\x03"
      "Disconn\r\x03"
      "conmode conver\rfull of\rcono of\rmon of\r\x03"
      "mycall NOCALL\r";
  std::string configuration = kConfiguration;
  if (c.tnc == SignalledTnc::kHoldsCts) {
    configuration.replace(configuration.find("FLOW=N"), 6, "FLOW=H");
  }
  WriteStationFile("ORBLINK.CNF",
                   configuration + "*** TOP_CMD_END\nmycall NOCALL\n*** END_CMD_SETUP\n");
  terminal.PressAt(0, ' ');
  size_t sentBefore = 0;
  uint64_t signalledAt = 0, lastSignalAt = 0;
  terminal.DoWhen([this] { return clock.NowMs() >= 60000; },
                  [&] {
                    sentBefore = serial.Transmitted().size();
                    signalledAt = lastSignalAt = clock.NowMs();
                    if (c.tnc == SignalledTnc::kSilent) serial.onTransmit = nullptr;
                    if (c.tnc == SignalledTnc::kHoldsCts) {
                      serial.SetModemStatus(serial.ModemStatus() & static_cast<uint8_t>(~kMsrCts));
                    }
                    process.terminationSignals = 1;
                  });
  if (c.secondSignal) {
    terminal.DoWhen(
        [this] { return serial.Transmitted().find("conmode conver\r") != std::string::npos; },
        [&] {
          lastSignalAt = clock.NowMs();
          process.terminationSignals = 2;
        });
  }
  ASSERT_TRUE(Run());
  EXPECT_EQ(exitCode, 0);
  std::string sent = serial.Transmitted().substr(sentBefore);
  uint64_t endedAfterMs = clock.NowMs() - signalledAt;
  EXPECT_LE(endedAfterMs, kOrderlyEndLimitMs + 10) << "the end is bounded in time";
  if (c.orderlyEnd) {
    EXPECT_EQ(sent, kOrderly);
    EXPECT_TRUE(ScreenShows(UnscrambleText(ScrambledExitText(1)))) << ScreenText();
    return;
  }
  EXPECT_TRUE(kOrderly.starts_with(sent)) << "only the beginning of the orderly end: " << sent;
  EXPECT_EQ(sent.find("mycall NOCALL"), std::string::npos);
  EXPECT_FALSE(ScreenShows(UnscrambleText(ScrambledExitText(1))));
  if (c.secondSignal) {
    EXPECT_TRUE(
        sent.starts_with("\x03"
                         "Disconn\r\x03"
                         "conmode conver\r"))
        << "the orderly end was under way";
    EXPECT_LE(clock.NowMs() - lastSignalAt, 2u) << "at once";
  } else {
    EXPECT_GE(endedAfterMs, kOrderlyEndLimitMs) << "not before the limit";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminationSignal,
    ::testing::Values(SignalCase{"OneSignal", SignalledTnc::kAnswers, false, true},
                      SignalCase{"SecondSignal", SignalledTnc::kAnswers, true, false},
                      SignalCase{"SilentTnc", SignalledTnc::kSilent, false, true},
                      SignalCase{"CtsHeldLow", SignalledTnc::kHoldsCts, false, false}),
    [](const ::testing::TestParamInfo<SignalCase>& signal) {
      return std::string(signal.param.name);
    });

}  // namespace

// A station folder's cycle over several passes, as a user runs it between them: a message to
// the station itself made with `orblink compose` and uploaded with F3; the directory with F1;
// `orblink list` and `orblink queue --mine` between the passes; F2 on a later pass resumes
// the queued file; `orblink show` prints the composed body with the items the server set.
// The satellite keeps its files from pass to pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "cli/subcommands.h"
#include "shell/lifecycle.h"
#include "transfer_scenario.h"

namespace {

class MessageCycle : public TransferScenario {
 protected:
  struct Result {
    int code = -1;
    std::string out;
    std::string err;
  };
  // A subcommand run in the station folder, as the program runs it.
  Result Command(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandIo io{in, out, err, false, kScenarioEpoch + static_cast<int64_t>(clock.NowMs() / 1000)};
    Result result;
    result.code = RunCommandLine(arguments, Subcommands(), io);
    result.out = out.str();
    result.err = err.str();
    return result;
  }
  // One run of the station with `key` pressed once it is idle (and `afterKey` scripting the
  // rest of that pass); the satellite's store is kept for the next run.
  void Pass(
      KeyCode key, std::function<void(int)> afterKey = [](int) {}) {
    if (device) {
      sim.files = World().store.files;
      sim.nextFileNumber = World().store.nextFileNumber;
      clock.RemoveActor(device.get());
      ResetProgramState();
      terminal.PressAt(clock.NowMs(), ' ');
    }
    PressEachPass(
        key, 1, [] { return false; }, [] {}, std::move(afterKey));
    RunStation();
    ASSERT_TRUE(failure.empty());
  }
};

TEST_F(MessageCycle, MessageToThisStationIsQueuedWithMineAndDownloadedOnALaterPass) {
  WriteConfiguration();
  // The directory asks for files uploaded after this: a day before the pass.
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%08X\r\n", static_cast<unsigned>(kScenarioEpoch - 86400));
  WriteStationFile("ORTIME.ALL", stamp);
  const std::string body = "Sked tonight at 2100 UTC on the evening pass.\n73 de N0CALL\n";
  Result made =
      Command({"compose", "--to", "N0CALL", "--title", "Sked tonight", "--name", "SKED"}, body);
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out, "SKED.OUT\n");

  sim.nextFileNumber = 0x2C1;
  Pass(keys::kF3);
  EXPECT_TRUE(AnyIdleScreenShows("Upload successful."));
  ASSERT_EQ(World().store.files.size(), 1u) << "the server took the composed file";
  EXPECT_TRUE(StationFileExists("2C1.UL"));

  Pass(keys::kF1,
       [this](int) { terminal.PressWhen([] { return ScreenShows("[A]ll, [B]ulletin"); }, 'a'); });
  Result listed = Command({"list", "--to-me", "--tsv"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("\n2C1\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\tN0CALL\tN0CALL\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\tSked tonight\t0\t\t0\n"), std::string::npos) << listed.out;

  Result queued = Command({"queue", "--mine"});
  ASSERT_EQ(queued.code, 0) << queued.err;
  EXPECT_EQ(queued.out, "Queued 2C1 as 2C1.PDL\n");

  Pass(keys::kF2);
  ASSERT_TRUE(StationFileExists("2C1.DL")) << ScreenText();
  EXPECT_FALSE(StationFileExists("2C1.PDL"));

  // show reads the path it is given, as a user names it.
  Result shown = Command({"show", folder + "/2C1.DL"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("0x01 file number         0x0002C1\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("0x02 file name           \"000002C1\"\n"), std::string::npos);
  EXPECT_NE(shown.out.find("0x11 AX.25 uploader      N0CALL\n"), std::string::npos);
  EXPECT_NE(shown.out.find("The file is whole and sound."), std::string::npos);
  EXPECT_NE(shown.out.find("----\n" + body + "----\n"), std::string::npos);

  listed = Command({"list", "--to-me"});
  EXPECT_NE(listed.out.find("   downloaded\n"), std::string::npos) << listed.out;
}

}  // namespace

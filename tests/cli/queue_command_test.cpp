// orblink queue: numbers as the listing shows them, the files it makes and the ones it never
// touches, and --mine over the directory.
#include "cli/queue_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"

namespace {

// The number is a 32-bit pattern kept in a signed type: FFFFFFFF is accepted and becomes -1, while
// 100000000 needs a 33rd bit and is refused. Leading zeros and a 0x prefix are allowed; zero,
// blanks, signs and file names are not.
TEST(QueueNumber, HexadecimalAsTheListingShowsIt) {
  const struct {
    const char* text;
    bool ok;
    int32_t number;
  } cases[] = {
      {"1a2b", true, 0x1A2B},    {"1A2B", true, 0x1A2B}, {"0x1A2B", true, 0x1A2B},
      {"0001A2B", true, 0x1A2B}, {"FFFFFFFF", true, -1}, {"100000000", false, 0},
      {"0", false, 0},           {"", false, 0},         {"0x", false, 0},
      {"1A2G", false, 0},        {" 1A2", false, 0},     {"1A2 ", false, 0},
      {"-1", false, 0},          {"$1A2", false, 0},     {"1A2.PDL", false, 0},
  };
  for (const auto& c : cases) {
    int32_t number = 0;
    EXPECT_EQ(ParseQueueNumber(c.text, number), c.ok) << c.text;
    // The value is compared only for accepted texts; after a refusal the test demands nothing of
    // it.
    if (c.ok) {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

TEST(QueueOptions, CommandLines) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;  // empty: accepted
  } cases[] = {
      {{"1A2", "1b0"}, ""},
      {{"--mine"}, ""},
      {{"--mine", "--satellite", "uo-22"}, ""},
      {{}, "no file number given"},
      {{"--mine", "1A2"}, "--mine takes no file numbers"},
      {{"1A2", "--satellite=UO-22"}, "--satellite goes with --mine"},
      {{"1A2", "zz"}, "\"zz\" is not a file number"},
      {{"--mine=1"}, "--mine takes no value"},
      {{"--all"}, "unknown option --all"},
  };
  for (const auto& c : cases) {
    QueueOptions options;
    std::string error;
    const bool ok = ParseQueueOptions(c.arguments, options, error);
    // An empty error text in the table marks a command line that must be accepted, so the expected
    // result is derived from it and needs no field of its own.
    EXPECT_EQ(ok, *c.error == '\0') << ::testing::PrintToString(c.arguments);
    if (!ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

class QueueCommandTest : public CliFixture {
 protected:
  // The default configuration supplies the call N0CALL, which the --mine tests below match
  // against.
  void SetUp() override {
    CliFixture::SetUp();
    WriteConfiguration();
  }
};

TEST_F(QueueCommandTest, MakesEmptyPartialFilesAndLeavesWhatIsThere) {
  WriteStationFile("1A0.DL", "whole file");
  WriteStationFile("01A2.PDL", "partial");
  WriteStationFile("1B0.PDL", "");
  // One run meets every state. 1A2B is new, and its second mention finds the empty file just made,
  // so it is reported as queued. 1A0 is already whole, which goes to standard error and makes the
  // exit code a failure, yet 2C after it is still queued.
  EXPECT_EQ(Run("queue", {"1a2b", "0x1A2", "1B0", "1A0", "1A2B", "2C"}), kExitUserError);
  EXPECT_EQ(out,
            "Queued 1A2B as 1A2B.PDL\n"
            "1A2 is already partly downloaded (7 bytes)\n"
            "1B0 is already queued\n"
            "1A2B is already queued\n"
            "Queued 2C as 2C.PDL\n");
  EXPECT_EQ(err, "orblink queue: 1A0 is already downloaded (1A0.DL)\n");
  EXPECT_TRUE(StationFileExists("1A2B.PDL"));
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "");
  EXPECT_EQ(ReadStationFile("01A2.PDL"), "partial");
  // 0x1A2 was found as 01A2.PDL, by number and not by spelling. A second partial file under the
  // shorter name would split one download over two files.
  EXPECT_FALSE(StationFileExists("1A2.PDL"));
  EXPECT_FALSE(StationFileExists("1A0.PDL"));
  EXPECT_EQ(ReadStationFile("1A0.DL"), "whole file");
}

TEST_F(QueueCommandTest, AFileThatCannotBeMadeSaysWhy) {
  // A directory with the partial file's name makes creating it fail even for a user with full
  // rights. The failure must name its cause and must not stop the next number.
  std::filesystem::create_directory(folder + "/1A2B.PDL");  // a folder in the way
  EXPECT_EQ(Run("queue", {"1A2B", "2C"}), kExitUserError);
  EXPECT_EQ(err, "orblink queue: cannot make 1A2B.PDL (1A2B.PDL: Is a directory)\n");
  EXPECT_EQ(out, "Queued 2C as 2C.PDL\n");
}

// All numbers are checked before any file is made. 1A2 comes first and is well formed, but the bad
// one after it means that no 1A2.PDL may appear.
TEST_F(QueueCommandTest, AMalformedNumberQueuesNothing) {
  EXPECT_EQ(Run("queue", {"1A2", "1A2.DL"}), kExitBadCommandLine);
  EXPECT_EQ(err,
            "orblink queue: \"1A2.DL\" is not a file number (hexadecimal, as the listing shows "
            "it) (see orblink queue --help)\n");
  EXPECT_FALSE(StationFileExists("1A2.PDL"));
}

// Of six entries, four are addressed to this station, counting N0CALL-2 and the small-letter
// n0call. 1A0 is downloaded and 1A3 partly so, and both are passed over without a message, which
// leaves 1A1 and 1A5.
TEST_F(QueueCommandTest, MineQueuesWhatIsAddressedHereAndNotYetHere) {
  WriteDirectory("PACSAT.DIR",
                 {Entry(0x1A0, "N0CALL", "downloaded", 3), Entry(0x1A1, "N0CALL-2", "new", 4),
                  Entry(0x1A2, "ALL", "a bulletin", 5), Entry(0x1A3, "N0CALL", "partial", 6),
                  Entry(0x1A4, "W1AW", "someone else's", 7), Entry(0x1A5, "n0call", "new too", 8)});
  WriteStationFile("1A0.DL", "x");
  WriteStationFile("1A3.PDL", "y");
  ASSERT_EQ(Run("queue", {"--mine"}), kExitSuccess) << err;
  EXPECT_EQ(out, "Queued 1A1 as 1A1.PDL\nQueued 1A5 as 1A5.PDL\n");
  // The second run finds the files the first one made, so nothing is left to queue. That counts as
  // success, and --mine can be run again and again.
  ASSERT_EQ(Run("queue", {"--mine"}), kExitSuccess) << err;
  EXPECT_EQ(out,
            "Nothing to queue: every file addressed to N0CALL in the directory is here or "
            "queued\n");
  EXPECT_EQ(ReadStationFile("1A3.PDL"), "y");
  EXPECT_FALSE(StationFileExists("1A2.PDL"));
  EXPECT_FALSE(StationFileExists("1A4.PDL"));
}

// Each step takes away something the command needs: the satellite's directory, then the call, then
// the whole configuration. The last run shows that plain numbers need the configuration too,
// though not the directory or the call, and that a refused run leaves no file behind.
TEST_F(QueueCommandTest, UserErrors) {
  EXPECT_EQ(Run("queue", {"--mine", "--satellite", "UO-22"}), kExitUserError);
  EXPECT_EQ(err,
            "orblink queue: UO.DIR not found: no directory of this satellite yet (F1 in the "
            "station)\n");
  WriteConfiguration("");
  EXPECT_EQ(Run("queue", {"--mine"}), kExitUserError);
  EXPECT_EQ(err, "orblink queue: --mine needs MYCALL (line 11 of ORBLINK.CNF)\n");
  ASSERT_TRUE(files->Erase("ORBLINK.CNF") == kFileOk);
  EXPECT_EQ(Run("queue", {"1A2"}), kExitUserError);
  EXPECT_EQ(err, "orblink queue: ORBLINK.CNF not found: run it in the station folder\n");
  EXPECT_FALSE(StationFileExists("1A2.PDL"));
}

}  // namespace

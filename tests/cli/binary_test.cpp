// The real program run with arguments in a temporary station folder: standard input from a
// file (not a terminal), standard output and error captured, the exit code and the files it
// left looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "cli_fixture.h"
#include "store/file_check.h"

extern char** environ;

namespace {

class BinaryTest : public CliFixture {
 protected:
  // Runs the program to its end and collects its exit code and both outputs. The code stays -1
  // when the program cannot be started or is ended by a signal, which cannot be taken for an exit
  // status from 0 to 255.
  CommandResult RunBinary(const std::vector<std::string>& arguments,
                          const std::string& input = "") {
    const std::string in = WriteOutsideFile("stdin", input);
    // The open actions below have no O_CREAT, so both output files must exist before the child
    // starts.
    const std::string outPath = WriteOutsideFile("stdout", "");
    const std::string errPath = WriteOutsideFile("stderr", "");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added: the paths opened after this one are resolved in the
    // station folder unless they are absolute.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    std::vector<std::string> words = {ORBLINK_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until the spawn;
    // the closing null marks the end of the list.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    CommandResult result;
    if (posix_spawn(&child, ORBLINK_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // Waiting comes before reading, or the output files could still be incomplete.
      waitpid(child, &status, 0);
      result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
  }
};

TEST_F(BinaryTest, VersionAndHelp) {
  CommandResult r = RunBinary({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "orblink " ORBLINK_VERSION "\n");
  r = RunBinary({"--help"});
  EXPECT_EQ(r.code, 0);
  // The leading newline ties the command's name to the start of a help line.
  EXPECT_NE(r.out.find("\n  compose  make a message"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  show     show a file's"), std::string::npos) << r.out;
  r = RunBinary({"show", "--help"});
  EXPECT_EQ(r.code, 0);
  // rfind with position 0 can match just at the start, so the output must begin with the usage
  // line.
  EXPECT_EQ(r.out.rfind("usage: orblink show [--body OUT] FILE\n", 0), 0u) << r.out;
  r = RunBinary({"lsit"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "orblink: unknown command \"lsit\" (see orblink --help)\n");
}

TEST_F(BinaryTest, ComposeThenShowInAStationFolder) {
  WriteConfiguration("G0ABC");
  CommandResult r =
      RunBinary({"compose", "--title", "Hello", "--to", "N0CALL"}, "Hello from G0ABC.\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "MSG1.OUT\n");
  EXPECT_EQ(CheckWholeFile(ReadStationFile("MSG1.OUT")).verdict, FileVerdict::kSound);

  r = RunBinary({"show", "MSG1.OUT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("  0x10 source              \"G0ABC\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  0x22 title               \"Hello\"\n"), std::string::npos);
  EXPECT_NE(r.out.find("----\nHello from G0ABC.\n----\n"), std::string::npos);

  r = RunBinary({"show", "NONE.DL"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "orblink show: cannot read NONE.DL: No such file or directory\n");
  // 300 is above the limit of 255 for --type, so the command line is refused and no file name is
  // printed.
  r = RunBinary({"compose", "--type", "300"}, "x");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
}

// list and queue go through the same dispatch.
TEST_F(BinaryTest, QueueThenListInAStationFolder) {
  WriteConfiguration();
  WriteDirectory("PACSAT.DIR", {Entry(0x1A2B, "N0CALL", "For you", 20)});
  // The number is given in lower-case hexadecimal, while the queue file and the list show it as
  // 1A2B.
  CommandResult r = RunBinary({"queue", "1a2b"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), "");
  r = RunBinary({"list", "--tsv"});
  EXPECT_EQ(r.code, 0) << r.err;
  // 1000 is the size Entry gives when none is passed.
  EXPECT_NE(r.out.find("1A2B\t1000\tN0CALL\tG3ABC\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\tqueued\t0\n"), std::string::npos) << r.out;
}

}  // namespace

/*
 * Exercises the file operations of a station folder against real files on disk: name lookup,
 * listing, renaming, refused names, a full disk and the reasons kept for failures. The tests work
 * through the fixture's `files` and check the result with its helpers or the standard library. The
 * last test also opens a second Files object on the same folder, so files made through one are
 * seen by the other.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/linux/linux_platform.h"
#include "support/platform_fixture.h"

namespace {

class StationFolder : public PlatformFixture {
 protected:
  // Gives the first failure of opening or writing; the result of Close is not looked at. The
  // handle is closed after a failed write too, so a test can then read what reached the disk.
  int WriteNew(const std::string& name, const std::string& content) {
    Files::Handle h;
    int result = files->Open(name, Files::Mode::kCreate, h);
    if (result != kFileOk) return result;
    result = files->Write(h, reinterpret_cast<const uint8_t*>(content.data()), content.size());
    files->Close(h);
    return result;
  }
};

TEST_F(StationFolder, NamesMatchWithoutLetterCaseExactFirst) {
  WriteStationFile("1a2.pdl", "lower");
  Files::Handle h;
  ASSERT_EQ(files->Open("1A2.PDL", Files::Mode::kRead, h), kFileOk);
  uint8_t data[16];
  size_t got = 0;
  ASSERT_EQ(files->Read(h, data, sizeof data, got), kFileOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), got), "lower");
  files->Close(h);

  // Both spellings now exist side by side, which needs a file system that tells letter case apart;
  // the exact one must win.
  WriteStationFile("1A2.PDL", "upper");
  ASSERT_EQ(files->Open("1A2.PDL", Files::Mode::kRead, h), kFileOk);
  ASSERT_EQ(files->Read(h, data, sizeof data, got), kFileOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), got), "upper");
  files->Close(h);
}

TEST_F(StationFolder, ListsRegularFilesInUpperCasedOrder) {
  WriteStationFile("b.out", "");
  WriteStationFile("A.OUT", "");
  WriteStationFile("c.OUT", "");
  WriteStationFile(".hidden", "");
  std::filesystem::create_directory(folder + "/D.OUT");
  // The order compares upper-cased names, but each name comes back as it is spelled on disk. The
  // dot file and the directory are left out.
  EXPECT_EQ(files->List(), (std::vector<std::string>{"A.OUT", "b.out", "c.OUT"}));
}

TEST_F(StationFolder, RenameNeverReplacesButReplaceDoes) {
  ASSERT_EQ(WriteNew("OLD.DL", "old"), kFileOk);
  ASSERT_EQ(WriteNew("NEW.PDL", "new"), kFileOk);
  // The target differs from OLD.DL only in letter case and still counts as taken.
  EXPECT_EQ(files->Rename("NEW.PDL", "old.dl"), kFileExists);
  EXPECT_EQ(ReadStationFile("OLD.DL"), "old");
  EXPECT_EQ(files->Replace("NEW.PDL", "old.dl"), kFileOk);
  EXPECT_EQ(ReadStationFile("OLD.DL"), "new");
  EXPECT_FALSE(StationFileExists("NEW.PDL"));
  EXPECT_EQ(files->Rename("MISSING", "X"), kFileNotFound);
}

TEST_F(StationFolder, DirectoriesAndPathsAreNotFiles) {
  std::filesystem::create_directory(folder + "/SUB");
  Files::Handle h;
  EXPECT_NE(files->Open("SUB", Files::Mode::kRead, h), kFileOk);
  EXPECT_NE(files->Open("SUB", Files::Mode::kCreate, h), kFileOk);
  EXPECT_NE(files->Open("../escape", Files::Mode::kCreate, h), kFileOk);
  EXPECT_NE(files->Erase("SUB"), kFileOk);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/SUB"));
}

TEST_F(StationFolder, FullDiskWritesWhatFitsAndFails) {
  // Room for three of the six bytes: "abc" is stored, "def" is lost, and the write reports the
  // error.
  files->freeBytes = 3;
  EXPECT_EQ(WriteNew("F.PDL", "abcdef"), kDiskWriteError);
  EXPECT_EQ(ReadStationFile("F.PDL"), "abc");
}

// A failure keeps the system's own reason with the name of the file, the first of an
// operation until it is taken; a success adds none.
TEST_F(StationFolder, FailuresKeepTheSystemsReasonWithTheFileName) {
  std::unique_ptr<Files> station = MakeStationFolder(folder);
  Files::Handle h;
  EXPECT_EQ(station->Open("GONE.PDL", Files::Mode::kRead, h), kFileNotFound);
  // This second failure must not displace the reason kept for GONE.PDL. Taking that reason empties
  // the store, so the next take gives "".
  EXPECT_EQ(station->Erase("GONE.TMP"), kFileNotFound);
  EXPECT_EQ(station->TakeFailureReason(), "GONE.PDL: No such file or directory");
  EXPECT_EQ(station->TakeFailureReason(), "");

  ASSERT_EQ(station->Open("BIG.PDL", Files::Mode::kCreate, h), kFileOk);
  EXPECT_EQ(station->Write(h, reinterpret_cast<const uint8_t*>("ok"), 2), kFileOk);
  EXPECT_EQ(station->TakeFailureReason(), "");
  // A file size limit stands for a full disk: the system's words for it, not ours.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only the soft limit is lowered, so the process may raise it again afterwards. The file already
  // holds 2 bytes, so just 2 of the next 8 fit under 4.
  small.rlim_cur = 4;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = station->Write(h, reinterpret_cast<const uint8_t*>("too long"), 8);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  // Checked only after the limit and the signal handler are restored, since both apply to the
  // whole test process.
  EXPECT_EQ(result, kDiskWriteError);
  EXPECT_EQ(station->TakeFailureReason(), "BIG.PDL: " + std::string(std::strerror(EFBIG)));
  EXPECT_EQ(station->Close(h), kFileOk);

  ASSERT_EQ(WriteNew("OLD.DL", "old"), kFileOk);
  ASSERT_EQ(WriteNew("NEW.PDL", "new"), kFileOk);
  EXPECT_EQ(station->Rename("NEW.PDL", "OLD.DL"), kFileExists);
  // The reason names the target that was in the way, not the file being renamed.
  EXPECT_EQ(station->TakeFailureReason(), "OLD.DL: " + std::string(std::strerror(EEXIST)));
}

}  // namespace

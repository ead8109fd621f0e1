/*
 * Checks the files a transfer goes through on disk and the names they take on the way. A download
 * grows as .PDL and ends as .DL, or as .XDL when refused; an upload goes from .OUT to .PUL to .UL;
 * directory records are appended to PACSAT.DIR. The functions share gSession, with its request
 * flags and download offset, and gTransferFiles, which tracks what is open. A typical test sets a
 * request flag, opens a file, moves data, completes or renames it, and compares what the folder
 * then holds.
 */
#include "store/transfer_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ftl0/session.h"
#include "support/platform_fixture.h"

namespace {

// Session and transfer files are global state, so both are reset before and after a test to keep
// one from affecting the next.
class TransferFilesTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetSessionState();
    ResetTransferFiles();
  }
  // Closes open files first, while the platform fixture still stands.
  void TearDown() override {
    CloseTransferFiles();
    ResetTransferFiles();
    ResetSessionState();
    PlatformFixture::TearDown();
  }

  int Append(const std::string& bytes) {
    return AppendDownloadData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // Lists the whole folder, so leftovers show up too. A directory iterator has no set order, hence
  // the sort; digits precede letters, so 1A2.B01 comes before 1A2.BAK.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(FileNumberFromName, ReadsHexadecimalInBothModes) {
  // A file name is read up to its first dot, so 1A2.B.PDL gives 1A2; typed text must be
  // hexadecimal to its end. Leading blanks pass in both modes. Eight digits fill 32 bits, making
  // FFFFFFFF -1, and a ninth is an error. Errors yield 0, which is also the number of 0.PDL, so
  // the flag is needed to tell them apart.
  struct Case {
    NumberText mode;
    const char* text;
    int32_t number;
    bool error;
  } cases[] = {
      {NumberText::kFileName, "1A2.PUL", 0x1A2, false},
      {NumberText::kFileName, "1a2.pdl", 0x1A2, false},
      {NumberText::kFileName, "XYZ.PUL", 0, true},
      {NumberText::kFileName, "0.PDL", 0, false},
      {NumberText::kFileName, "ABC", 0xABC, false},
      {NumberText::kFileName, "1A2.B.PDL", 0x1A2, false},
      {NumberText::kFileName, ".PDL", 0, true},
      {NumberText::kFileName, " 1A2.PDL", 0x1A2, false},
      {NumberText::kFileName, "FFFFFFFF.PDL", -1, false},
      {NumberText::kFileName, "100000000.PDL", 0, true},
      {NumberText::kTyped, "1a2", 0x1A2, false},
      {NumberText::kTyped, "1A2B", 0x1A2B, false},
      {NumberText::kTyped, "", 0, true},
      {NumberText::kTyped, "   ", 0, true},
      {NumberText::kTyped, " 1a2", 0x1A2, false},
      {NumberText::kTyped, "100000000", 0, true},
      {NumberText::kTyped, "FFFFFFFF", -1, false},
      {NumberText::kTyped, "1A2.PUL", 0, true},
      {NumberText::kTyped, "1a2 ", 0, true},
      {NumberText::kTyped, "-1", 0, true},
      {NumberText::kTyped, "+1", 0, true},
      {NumberText::kTyped, "$1A2", 0, true},
      {NumberText::kTyped, "0x1A2", 0, true},
      {NumberText::kTyped, "G", 0, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the call has to set it either way.
    bool error = !c.error;
    EXPECT_EQ(FileNumberFromName(c.mode, c.text, error), c.number) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(TransferFileName, KeepsEveryDigitSoNamesStayUnique) {
  EXPECT_EQ(TransferFileName(0x1A2, ".PDL"), "1A2.PDL");
  EXPECT_EQ(TransferFileName(0, ".PDL"), "0.PDL");
  EXPECT_EQ(TransferFileName(0xFFFFFF, ".DL"), "FFFFFF.DL");
  EXPECT_EQ(TransferFileName(0x1000000, ".DL"), "1000000.DL");
  EXPECT_EQ(TransferFileName(0x12345678, ".UL"), "12345678.UL");
}

// A requested download sets downloadOffset to the file's size, 0 when new and 1000 when resumed,
// so the transfer goes on where the data ends.
TEST_F(TransferFilesTest, DownloadFileIsCreatedOrResumedAtItsSize) {
  gSession.downloadRequested = true;
  ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), kFileOk);
  EXPECT_TRUE(StationFileExists("1A2B.PDL"));
  EXPECT_EQ(gSession.downloadOffset, 0);
  CloseTransferFiles();

  WriteStationFile("1A2B.PDL", std::string(1000, 'd'));
  ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), kFileOk);
  EXPECT_EQ(gSession.downloadOffset, 1000);
  ASSERT_EQ(Append("tail"), kFileOk);
  EXPECT_EQ(ReadStationFile("1A2B.PDL"), std::string(1000, 'd') + "tail");  // before the close
  CloseTransferFiles();
  EXPECT_FALSE(gTransferFiles.downloadOpen);

  // Without a requested download the offset is left alone, although the file now holds 1004 bytes.
  gSession.downloadRequested = false;
  gSession.downloadOffset = 77;
  ASSERT_EQ(OpenDownloadFile("1A2B.PDL"), kFileOk);
  EXPECT_EQ(gSession.downloadOffset, 77);
}

TEST_F(TransferFilesTest, AppendWithoutAnOpenDownloadFileFails) {
  EXPECT_EQ(Append("x"), kFileNotOpen);
  EXPECT_TRUE(Names().empty());
}

TEST_F(TransferFilesTest, AFullDiskLeavesAnExactPrefixThatResumes) {
  std::string satelliteFile;
  // With the odd factor 31 the bytes repeat only after 256, so the 200-byte packets differ and a
  // lost or doubled one is noticed.
  for (int i = 0; i < 1000; ++i) satelliteFile.push_back(static_cast<char>(i * 31 + 7));
  gSession.downloadRequested = true;
  ASSERT_EQ(OpenDownloadFile("2C1.PDL"), kFileOk);
  int32_t offset = gSession.downloadOffset;
  files->freeBytes = 450;  // the disk fills up in the middle of the third packet
  int result = kFileOk;
  // The offset moves on only after a packet is stored in full. Two packets take 400 of the 450
  // bytes, the third does not fit in the remaining 50, and the loop stops at 400.
  while (offset < 1000 && (result = Append(satelliteFile.substr(offset, 200))) == kFileOk) {
    offset += 200;
  }
  EXPECT_EQ(result, kDiskWriteError);
  EXPECT_EQ(offset, 400);
  CloseTransferFiles();
  std::string partial = ReadStationFile("2C1.PDL");
  // Part of the third packet may be on disk. Its length is left open, but it must match the
  // satellite's file, or resuming at the file's size would keep wrong bytes.
  EXPECT_EQ(partial, satelliteFile.substr(0, partial.size()));
  EXPECT_GE(partial.size(), 400u);

  // The next pass, with room again, resumes at the file's size.
  files->freeBytes = -1;
  ASSERT_EQ(OpenDownloadFile("2C1.PDL"), kFileOk);
  EXPECT_EQ(gSession.downloadOffset, static_cast<int32_t>(partial.size()));
  // Continues from the size on disk; going on from 400 could store part of a packet twice.
  ASSERT_EQ(Append(satelliteFile.substr(static_cast<size_t>(gSession.downloadOffset))), kFileOk);
  CompleteDownloadFile("2C1.DL");
  EXPECT_EQ(ReadStationFile("2C1.DL"), satelliteFile);
  EXPECT_EQ(Names(), std::vector<std::string>{"2C1.DL"});
}

TEST_F(TransferFilesTest, CompletedDownloadsNeverEraseAnOlderBackup) {
  gSession.downloadRequested = true;
  WriteStationFile("1A2.BAK", "from an upload");
  // In round one no 1A2.DL exists, so nothing is backed up. In round two the upload's .BAK moves
  // to .B01 and "first" becomes .BAK. In round three "first" moves on to .B02 and "second" becomes
  // .BAK.
  for (const char* content : {"first", "second", "third"}) {
    ASSERT_EQ(OpenDownloadFile("1A2.PDL"), kFileOk);
    ASSERT_EQ(Append(content), kFileOk);
    CompleteDownloadFile("1A2.DL");
    EXPECT_FALSE(gTransferFiles.downloadOpen);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"1A2.B01", "1A2.B02", "1A2.BAK", "1A2.DL"}));
  EXPECT_EQ(ReadStationFile("1A2.DL"), "third");
  EXPECT_EQ(ReadStationFile("1A2.BAK"), "second");  // the previous file of the name
  EXPECT_EQ(ReadStationFile("1A2.B01"), "from an upload");
  EXPECT_EQ(ReadStationFile("1A2.B02"), "first");
}

TEST_F(TransferFilesTest, BackupStepMatchesNamesInAnyLetterCase) {
  // Lower-case files are found under upper-case names, and their new names come out in upper case.
  WriteStationFile("1a2.dl", "old");
  WriteStationFile("1a2.bak", "older");
  BackUpFile("1A2.DL");
  EXPECT_EQ(Names(), (std::vector<std::string>{"1A2.B01", "1A2.BAK"}));
  EXPECT_EQ(ReadStationFile("1A2.BAK"), "old");
  EXPECT_EQ(ReadStationFile("1A2.B01"), "older");
  BackUpFile("NONE.DL");  // nothing to keep: nothing happens
  EXPECT_EQ(Names(), (std::vector<std::string>{"1A2.B01", "1A2.BAK"}));
}

TEST_F(TransferFilesTest, WithEveryBackupNameTakenTheTransferFileKeepsItsName) {
  // With .BAK and .B01 to .B99 taken, the older .XDL cannot be moved aside, so the rename returns
  // false and the download keeps its .PDL name and data.
  WriteStationFile("1A2.XDL", "older refusal");
  WriteStationFile("1A2.BAK", "backup");
  for (int n = 1; n <= 99; ++n) {
    WriteStationFile("1A2.B" + std::string(n < 10 ? "0" : "") + std::to_string(n), "b");
  }
  gSession.downloadRequested = true;
  ASSERT_EQ(OpenDownloadFile("1A2.PDL"), kFileOk);
  ASSERT_EQ(Append("partial"), kFileOk);
  EXPECT_FALSE(RenameTransferFile("1A2.XDL", false));
  EXPECT_EQ(ReadStationFile("1A2.PDL"), "partial");
  EXPECT_EQ(ReadStationFile("1A2.XDL"), "older refusal");
  EXPECT_EQ(ReadStationFile("1A2.BAK"), "backup");
  EXPECT_EQ(Names().size(), 102u);  // .XDL, .BAK, 99 numbered, .PDL
}

TEST_F(TransferFilesTest, RefusedDownloadBecomesXdlBackingUpAnOlderOne) {
  WriteStationFile("1A2.XDL", "older refusal");
  gSession.downloadRequested = true;
  ASSERT_EQ(OpenDownloadFile("1A2.PDL"), kFileOk);
  ASSERT_EQ(Append("partial"), kFileOk);
  EXPECT_TRUE(RenameTransferFile("1A2.XDL", false));
  EXPECT_EQ(Names(), (std::vector<std::string>{"1A2.BAK", "1A2.XDL"}));
  EXPECT_EQ(ReadStationFile("1A2.XDL"), "partial");
  EXPECT_EQ(ReadStationFile("1A2.BAK"), "older refusal");
}

TEST_F(TransferFilesTest, UploadMovesFromOutToPulToUl) {
  std::string content(300, 'u');
  // Marks offset 200 to show where the seek lands; 99 of the 300 bytes follow it.
  content[200] = '!';
  WriteStationFile("MSG.OUT", content);
  gSession.uploadRequested = true;
  ASSERT_TRUE(OpenUploadFile("MSG.OUT"));
  EXPECT_EQ(UploadFileSize(), 300);

  // The server accepts it as file 2C1: renamed and opened again for the pump.
  ASSERT_FALSE(FileExists("2C1.PUL"));
  EXPECT_TRUE(RenameTransferFile("2C1.PUL", true));
  EXPECT_EQ(Names(), std::vector<std::string>{"2C1.PUL"});
  EXPECT_TRUE(gTransferFiles.uploadOpen);
  ASSERT_EQ(SeekUploadFile(200), kFileOk);
  uint8_t byte = 0;
  ASSERT_EQ(ReadUploadByte(byte), kFileOk);
  EXPECT_EQ(byte, '!');
  std::string rest;
  while (!UploadAtEnd()) {
    ASSERT_EQ(ReadUploadByte(byte), kFileOk);
    rest.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(rest.size(), 99u);
  EXPECT_NE(ReadUploadByte(byte), kFileOk);

  CloseTransferFiles();
  // A closed upload counts as at its end, so a loop reading until UploadAtEnd stops.
  EXPECT_TRUE(UploadAtEnd());
  EXPECT_NE(ReadUploadByte(byte), kFileOk);
  // The rename works after the close, so the upload's current name has to outlive the open file.
  EXPECT_TRUE(RenameTransferFile("2C1.UL", false));
  EXPECT_EQ(Names(), std::vector<std::string>{"2C1.UL"});
  EXPECT_EQ(ReadStationFile("2C1.UL"), content);
}

// The target is the file's own name in another letter case. Taking it for an older file would back
// up the upload itself; instead it keeps its name and its 7 bytes.
TEST_F(TransferFilesTest, ResumedUploadAlreadyCarriesItsName) {
  WriteStationFile("2C1.PUL", "resumed");
  gSession.uploadRequested = true;
  ASSERT_TRUE(OpenUploadFile("2C1.PUL"));
  EXPECT_TRUE(RenameTransferFile("2c1.pul", true));
  EXPECT_EQ(Names(), std::vector<std::string>{"2C1.PUL"});
  EXPECT_EQ(UploadFileSize(), 7);
}

TEST_F(TransferFilesTest, AMissingUploadFileDoesNotOpen) {
  EXPECT_FALSE(OpenUploadFile("NONE.OUT"));
  EXPECT_FALSE(gTransferFiles.uploadOpen);
  EXPECT_EQ(UploadFileSize(), 0);
}

// The rename depends on the request flag; an open file alone is not enough, and the name stays as
// it was.
TEST_F(TransferFilesTest, TransferFileRenameNeedsARequestedTransfer) {
  WriteStationFile("MSG.OUT", "x");
  ASSERT_TRUE(OpenUploadFile("MSG.OUT"));
  EXPECT_FALSE(RenameTransferFile("2C1.UL", false));  // uploadRequested is not set
  EXPECT_EQ(Names(), std::vector<std::string>{"MSG.OUT"});
}

// Renaming onto an existing name leaves both files as they are, and a missing source is passed
// over without effect.
TEST_F(TransferFilesTest, RenameOrEraseIgnoresFailures) {
  WriteStationFile("A.DL", "a");
  WriteStationFile("B.DL", "b");
  RenameOrErase(RenameMode::kRename, "A.DL", "B.DL");
  RenameOrErase(RenameMode::kRename, "NONE.DL", "C.DL");
  RenameOrErase(RenameMode::kErase, "NONE.DL", "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.DL", "B.DL"}));
  RenameOrErase(RenameMode::kErase, "a.dl", "");
  EXPECT_EQ(Names(), std::vector<std::string>{"B.DL"});
}

// Letter case does not matter, but a name starting with a dot, a folder and an empty name count as
// not existing.
TEST_F(TransferFilesTest, FileExistsFindsOrdinaryFilesOnly) {
  WriteStationFile("ortime.all", "");
  WriteStationFile(".ORTIME.MY.NEW", "");
  std::filesystem::create_directory(folder + "/SUB.DL");
  EXPECT_TRUE(FileExists("ORTIME.ALL"));
  EXPECT_FALSE(FileExists(".ORTIME.MY.NEW"));
  EXPECT_FALSE(FileExists("SUB.DL"));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(TransferFilesTest, DirectoryEntriesAreAppendedAsWholeRecords) {
  DirectoryEntry entry;
  entry.fileNumber = 0x1A2;
  entry.title = "first";
  EXPECT_FALSE(AppendDirectoryEntry(entry));  // not open

  // Records lie at multiples of 74, so the first append has to start at byte 74, over the torn
  // tail. At byte 94 it would put the records that follow out of step.
  std::string torn(74 + 20, '\0');  // one record, then the torn tail of a second
  WriteStationFile("PACSAT.DIR", torn);
  ASSERT_EQ(OpenDirectoryFile("PACSAT.DIR"), kFileOk);
  EXPECT_TRUE(AppendDirectoryEntry(entry));
  entry.fileNumber = 0x1A3;
  entry.title = "second";
  EXPECT_TRUE(AppendDirectoryEntry(entry));
  files->freeBytes = 10;
  EXPECT_FALSE(AppendDirectoryEntry(entry));
  files->freeBytes = -1;
  CloseTransferFiles();
  EXPECT_FALSE(AppendDirectoryEntry(entry));

  std::string content = ReadStationFile("PACSAT.DIR");
  // A lower bound, since the append that failed with 10 bytes free may have left some bytes after
  // the third record.
  ASSERT_GE(content.size(), 3 * 74u);
  DirectoryEntry back;
  DecodeDirectoryEntry(reinterpret_cast<const uint8_t*>(content.data()) + 74, back);
  EXPECT_EQ(back.fileNumber, 0x1A2);
  EXPECT_EQ(back.title, "first");
  DecodeDirectoryEntry(reinterpret_cast<const uint8_t*>(content.data()) + 148, back);
  EXPECT_EQ(back.fileNumber, 0x1A3);
  EXPECT_EQ(back.title, "second");
}

}  // namespace

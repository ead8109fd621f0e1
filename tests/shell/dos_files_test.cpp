/*
 * Checks the station's file layer by running its calls on a real folder and comparing the bytes
 * that end up there with the bytes the caller was told about. Most tests put content in place with
 * WriteStationFile, go through the open, read or write, and close calls, and look at the folder
 * with ReadStationFile, so buffered data and data on disk are told apart. Faults come from state
 * shared through the fixture: files->freeBytes limits the room left, with -1 lifting the limit,
 * and files->failReads makes reads fail. These are set after the open, so that the open succeeds
 * and the failure falls on the later step.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/dos.h"
#include "support/platform_fixture.h"

namespace {

// The helpers below return values, so they check with EXPECT: gtest's ASSERT macros return without
// a value and compile only in void functions.
class DosFiles : public PlatformFixture {
 protected:
  // Collects lines until ReadTextLine returns false, then checks TextAtEnd, so a reader that gave
  // up halfway fails here instead of just yielding a short list.
  std::vector<std::string> ReadLines(const std::string& name, size_t maxLength) {
    TextFile file;
    EXPECT_EQ(OpenTextRead(file, name), kFileOk);
    std::vector<std::string> lines;
    ShortString line;
    while (ReadTextLine(file, maxLength, line)) lines.push_back(line);
    EXPECT_TRUE(TextAtEnd(file));
    EXPECT_EQ(CloseText(file), kFileOk);
    return lines;
  }

  // Every name in the folder, those beginning with "." included.
  std::vector<std::string> AllNames() const {
    std::vector<std::string> names;
    // The folder is read directly because FindFirst and FindNext pass over names beginning with a
    // dot, and would hide a temporary file such as .LIST.TXT.NEW that was left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no specified order, so the names are sorted before they
    // are compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Reads from the current position, not from the start: after a seek to 9998 in a 10,000-byte
  // file it returns the last two bytes.
  std::string ReadAllBytes(ByteFile& file) {
    std::string bytes;
    uint8_t byte = 0;
    while (!ByteFileAtEnd(file)) {
      EXPECT_EQ(ReadFileByte(file, byte), kFileOk);
      bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
  }
};

// The maximum counts the characters kept, without the line end. Content and lines are std::string
// so that they can hold NUL bytes.
struct LineCase {
  const char* what;
  std::string content;
  size_t maxLength;
  std::vector<std::string> lines;
};

TEST_F(DosFiles, TextLinesEndWithCrLfLfOrTheEndOfTheFile) {
  const std::string longLine(10000, 'x');
  // What a cut leaves over is dropped up to the line end and does not come back as another line.
  // With "abc\r\nz\r\n" and a maximum of 3 the cut falls just before the CR LF, and the next line
  // must be "z", not an empty one. The binary case passes its length, 7, because its first byte is
  // NUL and would otherwise end the string; the 0x1A in it is data and does not end the file.
  const std::vector<LineCase> cases = {
      {"CR LF", "one\r\ntwo\r\n", 255, {"one", "two"}},
      {"LF only", "one\ntwo\n", 255, {"one", "two"}},
      {"no line end at the end", "one\r\ntwo", 255, {"one", "two"}},
      {"empty file", "", 255, {}},
      {"empty lines count", "\r\n\r\nthree\r\n", 255, {"", "", "three"}},
      {"a lone CR stays", "a\rb\r\n", 255, {"a\rb"}},
      {"binary bytes",
       std::string("\x00\x01\xff\x1a\r\nz", 7),
       255,
       {std::string("\x00\x01\xff\x1a", 4), "z"}},
      {"a 10,000-character line is cut, the next line intact",
       longLine + "\r\nnext\r\n",
       255,
       {std::string(255, 'x'), "next"}},
      {"a 10,000-character last line without line end",
       "a\n" + longLine,
       80,
       {"a", std::string(80, 'x')}},
      {"exactly the maximum before CR LF", "abcd\r\nz\r\n", 4, {"abcd", "z"}},
      {"CR LF split by the cut", "abc\r\nz\r\n", 3, {"abc", "z"}},
      {"one short of the maximum", "abc\r\nz", 4, {"abc", "z"}},
      {"only comments", "# one\r\n# two\r\n", 255, {"# one", "# two"}},
  };
  for (const LineCase& c : cases) {
    WriteStationFile("T.TXT", c.content);
    EXPECT_EQ(ReadLines("T.TXT", c.maxLength), c.lines) << c.what;
  }
}

TEST_F(DosFiles, TextReadOfAMissingFileFails) {
  TextFile file;
  EXPECT_EQ(OpenTextRead(file, "NONE.TXT"), kFileNotFound);
  ShortString line;
  // A file whose open failed reads as having no lines, so a caller's read loop runs zero times.
  EXPECT_FALSE(ReadTextLine(file, 255, line));
}

TEST_F(DosFiles, TextReadErrorEndsTheFileAndIsKept) {
  WriteStationFile("T.TXT", "one\r\n");
  TextFile file;
  ASSERT_EQ(OpenTextRead(file, "T.TXT"), kFileOk);
  // Set after the open, so that the first read is what fails.
  files->failReads = true;
  ShortString line;
  EXPECT_FALSE(ReadTextLine(file, 255, line));
  // The false from ReadTextLine means end of file or error alike. The code kept in file.result
  // tells them apart, and a caller has to look there, since the close still returns kFileOk.
  EXPECT_EQ(file.result, kDiskReadError);
  EXPECT_EQ(CloseText(file), kFileOk);
}

TEST_F(DosFiles, RewrittenTextAppearsWholeOnlyAtClose) {
  WriteStationFile("ORTIME.ALL", "old\r\n");
  TextFile file;
  ASSERT_EQ(RewriteText(file, "ORTIME.ALL"), kFileOk);
  EXPECT_EQ(WriteTextLine(file, "2B8D2A00"), kFileOk);
  EXPECT_EQ(WriteTextRaw(file, "tail"), kFileOk);
  // While it is written, the old content is in place and searches see no other file.
  EXPECT_EQ(ReadStationFile("ORTIME.ALL"), "old\r\n");
  FileSearch search;
  std::string name;
  // The new content already exists under a temporary name at this point, yet a search for every
  // file must give just the one name.
  ASSERT_TRUE(FindFirst(search, "*", name));
  EXPECT_EQ(name, "ORTIME.ALL");
  EXPECT_FALSE(FindNext(search, name));

  EXPECT_EQ(CloseText(file), kFileOk);
  // WriteTextLine adds the CR LF and WriteTextRaw adds nothing, so "tail" ends the file without a
  // line end.
  EXPECT_EQ(ReadStationFile("ORTIME.ALL"), "2B8D2A00\r\ntail");
  EXPECT_EQ(AllNames(), std::vector<std::string>{"ORTIME.ALL"});
}

// Text from the satellite reaches text files and the printer with its control characters
// made visible; code page 437's letters and signs stay, and so do the line ends.
TEST_F(DosFiles, TextFilesAndThePrinterGetNoControlCharacters) {
  struct Case {
    std::string text;
    std::string written;
  };
  // Each control byte becomes one question mark, so the length stays the same: ESC [2J gives
  // "?[2J". CR and LF inside the text are replaced too; the line end that survives is the one
  // WriteTextLine adds itself. The third case passes its length, 10, because of the NUL in it.
  const Case cases[] = {
      {"plain title", "plain title"},
      {"\x1b[2J\x1b]0;owned\a", "?[2J?]0;owned?"},
      {std::string("a\0b\tc\rd\ne\x7f", 10), "a?b?c?d?e?"},
      {"\x84\x94\x81 \xb3\xc4\xff", "\x84\x94\x81 \xb3\xc4\xff"},  // CP437 letters, lines
  };
  OpenPrinter();
  // Made ready after OpenPrinter, and the writes below must still go through.
  files->printerReady = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TextFile file;
    ASSERT_EQ(RewriteText(file, "LIST.TXT"), kFileOk);
    EXPECT_EQ(WriteTextLine(file, c.text), kFileOk);
    EXPECT_EQ(WriteTextRaw(file, c.text), kFileOk);
    ASSERT_EQ(CloseText(file), kFileOk);
    EXPECT_EQ(ReadStationFile("LIST.TXT"), c.written + "\r\n" + c.written);

    // Emptied for each case, so that the comparison sees this case's line alone.
    files->printed.clear();
    EXPECT_EQ(PrinterWriteLine(c.text), kFileOk);
    EXPECT_EQ(files->printed, c.written + "\r\n");
  }
}

// The reason the disk message shows is that of the last file operation: kept while a failed
// file goes on failing (the written part of a text file is a temporary file until its close),
// forgotten by the next operation that works.
TEST_F(DosFiles, LastFileFailureIsTheReasonOfTheLastOperation) {
  const std::string full = "1A2B.PDL: No space left on device";
  ByteFile partial;
  ASSERT_EQ(OpenOrCreateByteFile(partial, "1A2B.PDL"), kFileOk);
  EXPECT_EQ(LastFileFailure(), "") << "a new file is made, not missed";
  // The four writes below still succeed, because they stay in memory; the flush is the first to
  // meet the limit of two bytes.
  files->freeBytes = 2;
  for (char c : std::string("abcd"))
    ASSERT_EQ(WriteFileByte(partial, static_cast<uint8_t>(c)), kFileOk);
  EXPECT_EQ(FlushByteFile(partial), kDiskWriteError);
  EXPECT_EQ(LastFileFailure(), full);
  files->freeBytes = -1;
  EXPECT_EQ(CloseByteFile(partial), kFileOk);
  // The close worked, so the reason of the failed flush is gone. A caller that wants to show it
  // must ask before closing.
  EXPECT_EQ(LastFileFailure(), "");

  TextFile list;
  ASSERT_EQ(RewriteText(list, "LIST.TXT"), kFileOk);
  files->freeBytes = 0;
  // Each line is 29 characters and CR LF, 31,000 bytes in all. The results are ignored because
  // buffering decides which write is the first to fail.
  for (int i = 0; i < 1000; ++i) (void)WriteTextLine(list, "a listing line of some length");
  // The reason is there before the close, so the failure came while lines were still being
  // written. It names the temporary file, not LIST.TXT.
  EXPECT_EQ(LastFileFailure(), ".LIST.TXT.NEW: No space left on device");
  EXPECT_EQ(CloseText(list), kDiskWriteError);
  EXPECT_EQ(LastFileFailure(), ".LIST.TXT.NEW: No space left on device")
      << "the failure of the writes stays the reason of the close";
  files->freeBytes = -1;

  EXPECT_EQ(RenameFile("NONE.PDL", "NONE.DL"), kFileNotFound);
  EXPECT_EQ(LastFileFailure(), "NONE.PDL: No such file or directory");

  // A file that cannot be made gives the reason it cannot, not that it was not there before.
  std::filesystem::create_directory(folder + "/1B.PDL");
  std::filesystem::create_directory(folder + "/PACSAT.DIR");
  // The test fixes the reason text; the result code need only differ from kFileOk.
  EXPECT_NE(OpenOrCreateByteFile(partial, "1B.PDL"), kFileOk);
  EXPECT_EQ(LastFileFailure(), "1B.PDL: Is a directory");
  RecordFile directory;
  EXPECT_NE(OpenRecordAppend(directory, "PACSAT.DIR", 74), kFileOk);
  EXPECT_EQ(LastFileFailure(), "PACSAT.DIR: Is a directory");
}

TEST_F(DosFiles, RewriteOnAFullDiskKeepsTheOldContent) {
  const std::string old = "old content\r\n";
  // No room at all, room for part of the first 31-byte line, and room for 161 whole lines and a
  // piece. In each case the close must fail and leave the old file in place.
  for (int64_t room : {0, 5, 5000}) {
    WriteStationFile("LIST.TXT", old);
    TextFile file;
    ASSERT_EQ(RewriteText(file, "list.txt"), kFileOk);
    files->freeBytes = room;
    for (int i = 0; i < 1000; ++i) (void)WriteTextLine(file, "a listing line of some length");
    EXPECT_EQ(CloseText(file), kDiskWriteError) << room;
    files->freeBytes = -1;
    EXPECT_EQ(ReadStationFile("LIST.TXT"), old) << room;
    // AllNames also lists dot names, so this shows that the temporary file was removed after the
    // failure.
    EXPECT_EQ(AllNames(), std::vector<std::string>{"LIST.TXT"}) << room;
  }
}

TEST_F(DosFiles, RewriteMakesANewFileAndReplacesOneOfAnotherLetterCase) {
  TextFile file;
  ASSERT_EQ(RewriteText(file, "NEW.TXT"), kFileOk);
  ASSERT_EQ(CloseText(file), kFileOk);
  EXPECT_TRUE(StationFileExists("NEW.TXT"));
  // A rewrite closed without any write still makes the file, with nothing in it.
  EXPECT_EQ(ReadStationFile("NEW.TXT"), "");

  WriteStationFile("ortime.my", "old\r\n");
  ASSERT_EQ(RewriteText(file, "ORTIME.MY"), kFileOk);
  (void)WriteTextLine(file, "new");
  ASSERT_EQ(CloseText(file), kFileOk);
  EXPECT_EQ(ReadLines("ORTIME.MY", 255), std::vector<std::string>{"new"});
  // The names are counted rather than compared, so the test leaves open which spelling of
  // ORTIME.MY remains.
  EXPECT_EQ(AllNames().size(), 2u);  // NEW.TXT and one ORTIME.MY
}

// Record i is filled with the character 'A' + i and the torn tail with '#', so a record read from
// the wrong offset shows in its bytes.
std::string Records(int count, size_t size, size_t tail = 0) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::string(size, static_cast<char>('A' + i));
  return bytes + std::string(tail, '#');
}

TEST_F(DosFiles, RecordFilesIgnoreATrailingPartialRecord) {
  struct Case {
    std::string content;
    int records;
  };
  // The first case has 73 bytes, one short of a record, and must give no record at all.
  for (const Case& c : {Case{Records(0, 74, 73), 0}, Case{Records(2, 74, 10), 2},
                        Case{Records(0, 74), 0}, Case{Records(100, 74), 100}}) {
    WriteStationFile("PACSAT.DIR", c.content);
    RecordFile file;
    ASSERT_EQ(OpenRecordRead(file, "PACSAT.DIR", 74), kFileOk);
    uint8_t record[74];
    int read = 0;
    while (ReadRecord(file, record)) {
      EXPECT_EQ(record[0], 'A' + read);
      // The first and last bytes together show that the record is whole and aligned. With 100
      // records the value reaches 'A' + 99 = 164, which still fits a uint8_t.
      EXPECT_EQ(record[73], 'A' + read);
      ++read;
    }
    EXPECT_EQ(read, c.records) << c.content.size();
    EXPECT_EQ(CloseRecordFile(file), kFileOk);
  }
}

TEST_F(DosFiles, AppendedRecordsFollowTheLastWholeRecord) {
  WriteStationFile("PACSAT.DIR", Records(1, 74, 10));  // a torn record after one whole one
  RecordFile file;
  ASSERT_EQ(OpenRecordAppend(file, "PACSAT.DIR", 74), kFileOk);
  std::string b(74, 'B');
  ASSERT_EQ(WriteRecord(file, reinterpret_cast<const uint8_t*>(b.data())), kFileOk);
  ASSERT_EQ(CloseRecordFile(file), kFileOk);
  // The file had 84 bytes. The new record starts at offset 74, over the ten torn bytes, so the
  // result is 148 bytes with no '#' left.
  EXPECT_EQ(ReadStationFile("PACSAT.DIR"), Records(2, 74));

  ASSERT_EQ(OpenRecordAppend(file, "NEW.DIR", 74), kFileOk);  // missing: created
  ASSERT_EQ(CloseRecordFile(file), kFileOk);
  EXPECT_TRUE(StationFileExists("NEW.DIR"));
}

TEST_F(DosFiles, ARecordTornByAFullDiskLeavesNoPartOfItAndTheNextTakesItsPlace) {
  RecordFile file;
  ASSERT_EQ(CreateRecordFile(file, "WORK.TMP", 74), kFileOk);
  std::string a(74, 'A'), b(74, 'B');
  ASSERT_EQ(WriteRecord(file, reinterpret_cast<const uint8_t*>(a.data())), kFileOk);
  files->freeBytes = 30;
  // 30 of the 74 bytes would fit, but the file must be back at 74 bytes afterwards, so that the
  // retry below lands at offset 74 and the file stays a row of whole records.
  EXPECT_EQ(WriteRecord(file, reinterpret_cast<const uint8_t*>(b.data())), kDiskWriteError);
  EXPECT_EQ(ReadStationFile("WORK.TMP"), a) << "whole records only, as if the disk had stopped";
  files->freeBytes = -1;
  ASSERT_EQ(WriteRecord(file, reinterpret_cast<const uint8_t*>(b.data())), kFileOk);
  // The failure stays reported by the close, so a caller can tell the file is not complete.
  EXPECT_EQ(CloseRecordFile(file), kDiskWriteError);
  EXPECT_EQ(ReadStationFile("WORK.TMP"), a + b);
}

TEST_F(DosFiles, CreatedRecordFileIsEmptied) {
  WriteStationFile("WORK.TMP", Records(3, 74));
  RecordFile file;
  ASSERT_EQ(CreateRecordFile(file, "WORK.TMP", 74), kFileOk);
  ASSERT_EQ(CloseRecordFile(file), kFileOk);
  EXPECT_EQ(ReadStationFile("WORK.TMP"), "");
}

TEST_F(DosFiles, ByteWritesReachTheFileOnlyWhenFlushed) {
  ByteFile file;
  ASSERT_EQ(OpenOrCreateByteFile(file, "1A2.PDL"), kFileOk);
  for (char c : std::string("hello"))
    ASSERT_EQ(WriteFileByte(file, static_cast<uint8_t>(c)), kFileOk);
  // The size counts bytes still held in memory: 5 here, while the file on disk is empty.
  EXPECT_EQ(ByteFileSize(file), 5u);
  EXPECT_EQ(ReadStationFile("1A2.PDL"), "");
  ASSERT_EQ(FlushByteFile(file), kFileOk);
  EXPECT_EQ(ReadStationFile("1A2.PDL"), "hello");
  ASSERT_EQ(WriteFileByte(file, '!'), kFileOk);
  EXPECT_EQ(CloseByteFile(file), kFileOk);  // the close flushes what is kept
  EXPECT_EQ(ReadStationFile("1A2.PDL"), "hello!");
}

TEST_F(DosFiles, AFullDiskDuringAFlushKeepsWhatWasFlushedAndLeavesAPrefix) {
  const std::string data = "0123456789abcdefghij";
  ByteFile file;
  ASSERT_EQ(OpenOrCreateByteFile(file, "1A2.PDL"), kFileOk);
  for (size_t i = 0; i < 10; ++i)
    ASSERT_EQ(WriteFileByte(file, static_cast<uint8_t>(data[i])), kFileOk);
  ASSERT_EQ(FlushByteFile(file), kFileOk);
  // Ten bytes are on disk and four of the next ten fit, so the flush stops after "abcd" at 14
  // bytes. The other six are given up, and the close has nothing left to write.
  files->freeBytes = 4;
  for (size_t i = 10; i < 20; ++i)
    ASSERT_EQ(WriteFileByte(file, static_cast<uint8_t>(data[i])), kFileOk);
  EXPECT_EQ(FlushByteFile(file), kDiskWriteError);
  // Size and position follow the file as it is: the next bytes would go after the prefix.
  EXPECT_EQ(ByteFileSize(file), 14u);
  EXPECT_TRUE(ByteFileAtEnd(file));
  EXPECT_EQ(CloseByteFile(file), kFileOk);  // nothing kept is written twice
  EXPECT_EQ(ReadStationFile("1A2.PDL"), data.substr(0, 14));
}

// Appending packet after packet needs no seek, since the handle stays where the last write
// left it; a read, a write elsewhere and a write that failed part-way all move it, and the
// bytes after each must still land at the position the caller sees.
TEST_F(DosFiles, BytesLandAtTheCallersPositionAfterReadsSeeksAndAFailedWrite) {
  ByteFile file;
  ASSERT_EQ(OpenOrCreateByteFile(file, "1A2.PDL"), kFileOk);
  auto write = [&file](const std::string& bytes) {
    return WriteFileBytes(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  for (const char* packet : {"abcdef", "ghij"}) {
    ASSERT_EQ(write(packet), kFileOk);
    ASSERT_EQ(FlushByteFile(file), kFileOk);
  }
  // The file grows from 10 to 13 bytes and "nop" is lost. The capitals written next show that new
  // bytes go in at position 13 and that the lost ones do not turn up later.
  files->freeBytes = 3;
  ASSERT_EQ(write("klmnop"), kFileOk);
  EXPECT_EQ(FlushByteFile(file), kDiskWriteError);  // "klm" reached the file
  files->freeBytes = -1;
  ASSERT_EQ(write("NOP"), kFileOk);
  ASSERT_EQ(FlushByteFile(file), kFileOk);
  ASSERT_EQ(SeekByteFile(file, 2), kFileOk);
  uint8_t byte = 0;
  ASSERT_EQ(ReadFileByte(file, byte), kFileOk);  // reads ahead to the end of the file
  EXPECT_EQ(byte, 'c');
  // The caller stands at 3 after reading one byte at 2, though the read-ahead took the handle to
  // the end. The "D" must therefore replace the "d" and not be appended.
  ASSERT_EQ(write("D"), kFileOk);
  ASSERT_EQ(FlushByteFile(file), kFileOk);
  ASSERT_EQ(SeekByteFileEnd(file), kFileOk);
  ASSERT_EQ(write("qr"), kFileOk);
  ASSERT_EQ(CloseByteFile(file), kFileOk);
  EXPECT_EQ(ReadStationFile("1A2.PDL"), "abcDefghijklmNOPqr");
}

TEST_F(DosFiles, OpenOrCreateKeepsAnExistingFile) {
  WriteStationFile("1a2.pdl", "partial");
  ByteFile file;
  ASSERT_EQ(OpenOrCreateByteFile(file, "1A2.PDL"), kFileOk);
  EXPECT_EQ(ByteFileSize(file), 7u);
  ASSERT_EQ(SeekByteFileEnd(file), kFileOk);
  ASSERT_EQ(WriteFileByte(file, '+'), kFileOk);
  ASSERT_EQ(CloseByteFile(file), kFileOk);
  // The file keeps the spelling it had on disk, although it was opened under the upper-case name.
  EXPECT_EQ(ReadStationFile("1a2.pdl"), "partial+");
  EXPECT_EQ(AllNames(), std::vector<std::string>{"1a2.pdl"});
}

// The station folder with opening for reading and writing refused (as with too many open
// files), to show that such a failure never empties the file.
class RefusingFiles : public Files {
 public:
  // Keeps a reference and does not own the inner files, so they must outlive this object.
  explicit RefusingFiles(Files& inner) : inner_(inner) {}
  // Only opening for reading and writing is refused; other modes reach the real folder. A caller
  // that took the refusal for a missing file and went on to create it would therefore really empty
  // it, which the test below would notice.
  int Open(const std::string& name, Mode mode, Handle& handle) override {
    if (mode == Mode::kReadWrite) return kTooManyOpenFiles;
    return inner_.Open(name, mode, handle);
  }
  int Read(Handle h, uint8_t* data, size_t size, size_t& got) override {
    return inner_.Read(h, data, size, got);
  }
  int Write(Handle h, const uint8_t* data, size_t size) override {
    return inner_.Write(h, data, size);
  }
  int Seek(Handle h, uint64_t offset) override { return inner_.Seek(h, offset); }
  int Size(Handle h, uint64_t& size) override { return inner_.Size(h, size); }
  int Truncate(Handle h, uint64_t size) override { return inner_.Truncate(h, size); }
  int Sync(Handle h) override { return inner_.Sync(h); }
  int Close(Handle h) override { return inner_.Close(h); }
  int Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  int Replace(const std::string& from, const std::string& to) override {
    return inner_.Replace(from, to);
  }
  int Erase(const std::string& name) override { return inner_.Erase(name); }
  std::vector<std::string> List() override { return inner_.List(); }
  int OpenPrinter(Handle& h) override { return inner_.OpenPrinter(h); }

 private:
  Files& inner_;
};

TEST_F(DosFiles, AFileThatWillNotOpenIsNeverEmptied) {
  WriteStationFile("1A2.PDL", "partial");
  RefusingFiles refusing(*files);
  gPlatform.files = &refusing;
  ByteFile file;
  // EXPECT rather than ASSERT until the pointer is put back: an ASSERT would leave the test early,
  // with gPlatform.files pointing at the destroyed local object.
  EXPECT_EQ(OpenOrCreateByteFile(file, "1A2.PDL"), kTooManyOpenFiles);
  RecordFile records;
  EXPECT_EQ(OpenRecordAppend(records, "1A2.PDL", 74), kTooManyOpenFiles);
  gPlatform.files = files;
  EXPECT_EQ(ReadStationFile("1A2.PDL"), "partial");
}

TEST_F(DosFiles, ByteReadsFollowSeeksAndFailAtTheEnd) {
  std::string content;
  // Because 7 is odd, any 256 bytes in a row are all different, so a read that is off by a few
  // positions gives a wrong value.
  for (int i = 0; i < 10000; ++i) content.push_back(static_cast<char>(i * 7));
  WriteStationFile("MSG.OUT", content);
  ByteFile file;
  ASSERT_EQ(OpenByteFileRead(file, "MSG.OUT"), kFileOk);
  EXPECT_EQ(ByteFileSize(file), 10000u);
  EXPECT_EQ(ReadAllBytes(file), content);
  uint8_t byte = 0;
  // Reading at the end gives the same code as a failing disk, so callers ask ByteFileAtEnd first
  // to tell the two apart.
  EXPECT_EQ(ReadFileByte(file, byte), kDiskReadError);
  // The offsets jump backwards as well as forwards, and start from a file already read to its end.
  for (uint64_t offset : {9999u, 0u, 4096u, 4095u, 200u}) {
    ASSERT_EQ(SeekByteFile(file, offset), kFileOk);
    ASSERT_EQ(ReadFileByte(file, byte), kFileOk);
    EXPECT_EQ(byte, static_cast<uint8_t>(content[offset])) << offset;
  }
  ASSERT_EQ(SeekByteFile(file, 9998), kFileOk);
  EXPECT_EQ(ReadAllBytes(file), content.substr(9998));
  EXPECT_EQ(CloseByteFile(file), kFileOk);

  // Opened afresh, so that no bytes from the earlier reads are at hand and the first read has to
  // go to the disk.
  ASSERT_EQ(OpenByteFileRead(file, "MSG.OUT"), kFileOk);
  files->failReads = true;
  EXPECT_EQ(ReadFileByte(file, byte), kDiskReadError);
  EXPECT_EQ(CloseByteFile(file), kFileOk);
  EXPECT_EQ(OpenByteFileRead(file, "NONE.OUT"), kFileNotFound);
}

TEST_F(DosFiles, ReadsSeeBytesWrittenBefore) {
  WriteStationFile("F.BIN", "abcdef");
  ByteFile file;
  ASSERT_EQ(OpenOrCreateByteFile(file, "F.BIN"), kFileOk);
  uint8_t byte = 0;
  ASSERT_EQ(ReadFileByte(file, byte), kFileOk);  // fills the read buffer
  ASSERT_EQ(SeekByteFile(file, 2), kFileOk);
  ASSERT_EQ(WriteFileByte(file, 'X'), kFileOk);
  ASSERT_EQ(SeekByteFile(file, 0), kFileOk);
  // The test has neither flushed nor closed the file, so the "X" must come from what was just
  // written and not from the "c" read ahead earlier.
  EXPECT_EQ(ReadAllBytes(file), "abXdef");
  ASSERT_EQ(CloseByteFile(file), kFileOk);
  EXPECT_EQ(ReadStationFile("F.BIN"), "abXdef");
}

TEST_F(DosFiles, RenameNeverReplacesAndEraseRemoves) {
  WriteStationFile("A.DL", "a");
  WriteStationFile("B.DL", "b");
  // Names that differ only in letter case count as the same file, so "b.dl" is taken by B.DL.
  EXPECT_EQ(RenameFile("A.DL", "b.dl"), kFileExists);
  EXPECT_EQ(RenameFile("a.dl", "C.DL"), kFileOk);
  EXPECT_EQ(ReadStationFile("C.DL"), "a");
  EXPECT_EQ(EraseFile("b.dl"), kFileOk);
  EXPECT_FALSE(StationFileExists("B.DL"));
  EXPECT_EQ(EraseFile("B.DL"), kFileNotFound);
}

TEST_F(DosFiles, SearchFindsRegularFilesInUpperCasedOrderAnyLetterCase) {
  // Three of the names below must stay out of the result: X.PDL.OLD does not end in .PDL,
  // .hidden.pdl begins with a dot, and D.PDL is a directory. The names found keep their stored
  // spelling.
  for (const char* name : {"b.pdl", "A.PDL", "c.out", "1A2.PDL", "X.PDL.OLD", ".hidden.pdl"}) {
    WriteStationFile(name, "");
  }
  std::filesystem::create_directory(folder + "/D.PDL");
  FileSearch search;
  std::string name;
  std::vector<std::string> found;
  for (bool more = FindFirst(search, "*.PDL", name); more; more = FindNext(search, name)) {
    found.push_back(name);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"1A2.PDL", "A.PDL", "b.pdl"}));
  ASSERT_TRUE(FindFirst(search, "C.OUT", name));
  EXPECT_EQ(name, "c.out");
  EXPECT_FALSE(FindNext(search, name));
  EXPECT_FALSE(FindFirst(search, "*.PUL", name));
  EXPECT_FALSE(FindFirst(search, "D.PDL", name));
}

TEST(NameMatches, StarsStandForAnyRunAndLetterCaseIsIgnored) {
  // A star may stand for nothing, so "*.PDL" matches ".PDL"; leaving out dot names is thus the
  // search's own rule and not part of the matching. In "*A" against "BAA" the star has to take
  // "BA": stopping at the first A would leave one over and miss the match.
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.PDL", "1A2.PDL", true},
      {"*.PDL", "1a2.pdl", true},
      {"*.PDL", ".PDL", true},
      {"*.PDL", "1A2.PDLX", false},
      {"*.PDL", "1A2PDL", false},
      {"*", "ANY.THING", true},
      {"ORTIME.ALL", "ortime.all", true},
      {"ORTIME.ALL", "ORTIME.AL", false},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxCxxB", false},
      {"**", "", true},
      {"*A", "BAA", true},
      {"", "", true},
      {"", "X", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

}  // namespace

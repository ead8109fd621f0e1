// The DOS services the program relies on, over the platform's station folder: text files read
// and written by lines, files of fixed-size records, byte files, rename and erase, directory
// search, the PC clock, the environment, running a program, and the printer. Every file
// operation returns a result code, 0 for success (platform/files.h numbers them); none ends
// the program by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "screen/text.h"

// A text file open for reading lines, or for writing them. A file opened for writing is
// written under a temporary name and put in place of the old one when it is closed, so a
// crash leaves either the old or the new content.
struct TextFile {
  Files::Handle handle = Files::kNoHandle;
  bool writing = false;
  std::string name;      // the name the caller gave
  std::string tempName;  // while writing
  std::vector<uint8_t> buffer;
  size_t position = 0;
  bool atEnd = false;
  int writeResult = 0;  // first failure while writing, reported by CloseText
};

[[nodiscard]] int OpenTextRead(TextFile& file, const std::string& name);
// Reads one line (ended by CR LF, LF or the end of the file) and keeps at most `maxLength`
// characters of it; the rest of a longer line is skipped. False at the end of the file.
bool ReadTextLine(TextFile& file, size_t maxLength, ShortString& line);
bool TextAtEnd(TextFile& file);
[[nodiscard]] int RewriteText(TextFile& file, const std::string& name);
[[nodiscard]] int WriteTextLine(TextFile& file, const ShortString& text);  // text and CR LF
[[nodiscard]] int WriteTextRaw(TextFile& file, const ShortString& text);   // no line end
// Closes; a file being written is flushed and put in place of the old one.
int CloseText(TextFile& file);

// A file of records of `recordSize` bytes. A trailing partial record is not read.
struct RecordFile {
  Files::Handle handle = Files::kNoHandle;
  size_t recordSize = 0;
  std::vector<uint8_t> buffer;  // read-ahead
  size_t position = 0;
  bool atEnd = false;
};

[[nodiscard]] int OpenRecordRead(RecordFile& file, const std::string& name, size_t recordSize);
[[nodiscard]] int CreateRecordFile(RecordFile& file, const std::string& name, size_t recordSize);
// Opens an existing file, or creates it, positioned at its end.
[[nodiscard]] int OpenRecordAppend(RecordFile& file, const std::string& name, size_t recordSize);
// Reads the next whole record; false at the end.
bool ReadRecord(RecordFile& file, uint8_t* record);
// Writes one record with a single write.
[[nodiscard]] int WriteRecord(RecordFile& file, const uint8_t* record);
int CloseRecordFile(RecordFile& file);

// A byte file. Writes are kept in memory until FlushByteFile, which the callers run at the end
// of every packet; reads are buffered.
struct ByteFile {
  Files::Handle handle = Files::kNoHandle;
  std::vector<uint8_t> pending;  // written, not yet in the file
  std::vector<uint8_t> readBuffer;
  size_t readPosition = 0;
  uint64_t position = 0;  // the file position as the caller sees it
  uint64_t size = 0;
};

// Opens the file for reading and writing, or creates it empty when opening fails.
[[nodiscard]] int OpenOrCreateByteFile(ByteFile& file, const std::string& name);
[[nodiscard]] int OpenByteFileRead(ByteFile& file, const std::string& name);
[[nodiscard]] int SeekByteFile(ByteFile& file, uint64_t offset);
[[nodiscard]] int SeekByteFileEnd(ByteFile& file);
uint64_t ByteFileSize(const ByteFile& file);
bool ByteFileAtEnd(const ByteFile& file);
[[nodiscard]] int ReadFileByte(ByteFile& file, uint8_t& byte);
[[nodiscard]] int WriteFileByte(ByteFile& file, uint8_t byte);
// Writes the kept bytes to the file.
[[nodiscard]] int FlushByteFile(ByteFile& file);
// Flushes, syncs to the disk and closes.
int CloseByteFile(ByteFile& file);

[[nodiscard]] int RenameFile(const std::string& from, const std::string& to);
[[nodiscard]] int EraseFile(const std::string& name);

// Directory search: regular files whose names match `pattern` ("*" stands for any run of
// characters, letter case ignored), in the order of their upper-cased names.
struct FileSearch {
  std::vector<std::string> names;
  size_t next = 0;
};
bool FindFirst(FileSearch& search, const std::string& pattern, std::string& name);
bool FindNext(FileSearch& search, std::string& name);
bool NameMatches(const std::string& pattern, const std::string& name);

DateTime GetDateTime();

bool GetEnvironment(const std::string& name, std::string& value);
// Runs a program with the terminal handed back; false when it could not be started.
bool ExecuteProgram(const std::string& program, const std::vector<std::string>& arguments);

// The printer "LPT1", opened once at start-up. Writes fail while it is not there.
void OpenPrinter();
[[nodiscard]] int PrinterWriteLine(const ShortString& text);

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
// written under a temporary name (beginning with ".", so searches never see it), synced and
// put in place of the old one when it is closed: a crash leaves either the old or the new
// content, never an empty file.
struct TextFile {
  Files::Handle handle = Files::kNoHandle;
  bool writing = false;
  std::string name;             // the name the caller gave
  std::string tempName;         // while writing
  std::vector<uint8_t> buffer;  // read ahead, or written and not yet in the file
  size_t position = 0;          // next byte of `buffer` to read
  bool endOfFile = false;       // the file has nothing beyond `buffer`
  int result = 0;               // first read or write failure; reads stop after one
};

[[nodiscard]] int OpenTextRead(TextFile& file, const std::string& name);
// Reads one line (ended by CR LF, LF or the end of the file) and keeps at most `maxLength`
// characters of it; the rest of a longer line is skipped. False at the end of the file (or
// after a read error, kept in `file.result`).
bool ReadTextLine(TextFile& file, size_t maxLength, ShortString& line);
bool TextAtEnd(TextFile& file);
[[nodiscard]] int RewriteText(TextFile& file, const std::string& name);
// Both return the first failure so far; CloseText reports it too. The text goes out as
// VisibleText: a text file's only control characters are its line ends.
int WriteTextLine(TextFile& file, const ShortString& text);  // text and CR LF
int WriteTextRaw(TextFile& file, const ShortString& text);   // no line end

// The text with every control character of code page 437 (0x00-0x1F and 0x7F) replaced by
// kControlMark. Titles and callsigns come from the satellite: in a saved listing or on the
// printer their escape sequences would act on whatever shows the file or prints it.
constexpr char kControlMark = '?';
ShortString VisibleText(const ShortString& text);
// Closes. A file being written is flushed, synced and put in place of the old one; after any
// write failure the old file stays as it was and the failure is returned.
[[nodiscard]] int CloseText(TextFile& file);

// A file of records of `recordSize` bytes. A trailing partial record is not read, and an
// appended record goes in its place, so one torn write never shifts the records after it.
struct RecordFile {
  Files::Handle handle = Files::kNoHandle;
  size_t recordSize = 0;
  std::vector<uint8_t> buffer;  // read ahead
  size_t position = 0;          // next byte of `buffer` to read
  bool endOfFile = false;
  uint64_t writePosition = 0;  // where the next record goes
  bool written = false;        // synced before closing
  int result = 0;              // first read or write failure
};

[[nodiscard]] int OpenRecordRead(RecordFile& file, const std::string& name, size_t recordSize);
[[nodiscard]] int CreateRecordFile(RecordFile& file, const std::string& name, size_t recordSize);
// Opens an existing file, or creates it when there is none, positioned after its last whole
// record.
[[nodiscard]] int OpenRecordAppend(RecordFile& file, const std::string& name, size_t recordSize);
// Reads the next whole record; false at the end (or after a read error, kept in
// `file.result`).
bool ReadRecord(RecordFile& file, uint8_t* record);
// Writes one record with a single write. After a failure the next record is written at the
// same place again.
[[nodiscard]] int WriteRecord(RecordFile& file, const uint8_t* record);
// Syncs what was written, closes; the first failure of the file's life is returned.
int CloseRecordFile(RecordFile& file);

// A byte file. Writes are kept in memory until FlushByteFile, which the download runs at the
// end of every packet; reads are buffered.
struct ByteFile {
  static constexpr uint64_t kUnknownPosition = UINT64_MAX;
  Files::Handle handle = Files::kNoHandle;
  std::vector<uint8_t> pending;  // written, not yet in the file
  uint64_t pendingStart = 0;     // file position of pending[0]
  std::vector<uint8_t> readBuffer;
  uint64_t readStart = 0;  // file position of readBuffer[0]
  uint64_t position = 0;   // the file position as the caller sees it
  uint64_t size = 0;       // the size as the caller sees it, pending bytes included
  // Where the handle itself stands, so that appending packet after packet needs no seek;
  // unknown after a failure (a write that failed may have moved it by part of its bytes).
  uint64_t handlePosition = 0;
  bool written = false;  // synced before closing
};

// Opens the file for reading and writing, or creates it empty when there is none. Any other
// failure is returned and the file is left alone (never emptied).
[[nodiscard]] int OpenOrCreateByteFile(ByteFile& file, const std::string& name);
[[nodiscard]] int OpenByteFileRead(ByteFile& file, const std::string& name);
[[nodiscard]] int SeekByteFile(ByteFile& file, uint64_t offset);
[[nodiscard]] int SeekByteFileEnd(ByteFile& file);
uint64_t ByteFileSize(const ByteFile& file);
bool ByteFileAtEnd(const ByteFile& file);
// Fails (kDiskReadError) at the end of the file.
[[nodiscard]] int ReadFileByte(ByteFile& file, uint8_t& byte);
[[nodiscard]] int WriteFileByte(ByteFile& file, uint8_t byte);
// WriteFileByte for each of the `length` bytes, as one operation.
[[nodiscard]] int WriteFileBytes(ByteFile& file, const uint8_t* data, size_t length);
// Writes the kept bytes to the file. On failure the kept bytes are dropped (a leading part
// of them may have reached the file) and size and position follow the file as it is.
[[nodiscard]] int FlushByteFile(ByteFile& file);
// Flushes, syncs to the disk when anything was written, and closes; the first failure is
// returned.
int CloseByteFile(ByteFile& file);

[[nodiscard]] int RenameFile(const std::string& from, const std::string& to);
[[nodiscard]] int EraseFile(const std::string& name);

// Why the last file operation failed, in the system's words and with the file's name
// ("1A2B.PDL: No space left on device"); empty when it succeeded or no reason is known. The
// disk message shows it on the line below its own text.
const std::string& LastFileFailure();
void ResetFileFailure();

// Directory search: regular files whose names match `pattern` ("*" stands for any run of
// characters, letter case ignored), in the order of their upper-cased names. Names beginning
// with "." are never found.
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
// The line as VisibleText, then CR LF.
[[nodiscard]] int PrinterWriteLine(const ShortString& text);

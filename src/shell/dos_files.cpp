// The DOS file services over the station folder: text files by lines, files of fixed-size
// records, byte files, rename and erase, and the directory search. Each open file is a record
// the caller owns (TextFile, RecordFile, ByteFile); nothing here keeps state of its own.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/platform.h"
#include "shell/dos.h"

namespace {

constexpr size_t kReadChunk = 4096;
constexpr size_t kTextWriteChunk = 4096;
constexpr size_t kRecordsPerRead = 64;

Files& Folder() {
  return *gPlatform.files;
}

// The system's reason for the failure of the last file operation, for the disk message.
std::string gFileFailure;

// Every operation that gives a result ends here. A success forgets the reason of an earlier
// failure; a failure keeps the system's reason, or, when the system gave none (a file that
// failed before and keeps its first failure), the reason noted then.
int Finish(int result) {
  Files& folder = Folder();
  // The common case, after every byte of some callers: nothing failed, nothing to move.
  if (result == kFileOk && !folder.HasFailureReason()) {
    gFileFailure.clear();
    return result;
  }
  std::string reason = folder.TakeFailureReason();
  if (result == kFileOk) {
    gFileFailure.clear();
  } else if (!reason.empty()) {
    gFileFailure = std::move(reason);
  }
  return result;
}

// The caller's chunk of at most `size` bytes at the current position; `endOfFile` when the
// file had fewer.
int ReadChunk(Files::Handle handle, std::vector<uint8_t>& into, size_t size, bool& endOfFile) {
  size_t old = into.size();
  into.resize(old + size);
  size_t got = 0;
  int result = Folder().Read(handle, into.data() + old, size, got);
  if (result != kFileOk) got = 0;
  into.resize(old + got);
  endOfFile = result != kFileOk || got < size;
  return result;
}

int FirstFailure(int first, int next) {
  return first != kFileOk ? first : next;
}

char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// ---- text files ----

// Makes sure a byte is waiting in the read buffer, unless the file has ended.
bool TextByteReady(TextFile& file) {
  if (file.position < file.buffer.size()) return true;
  if (file.endOfFile || file.handle == Files::kNoHandle) return false;
  file.buffer.clear();
  file.position = 0;
  int result = Finish(ReadChunk(file.handle, file.buffer, kReadChunk, file.endOfFile));
  if (result != kFileOk && file.result == kFileOk) file.result = result;
  return !file.buffer.empty();
}

int FlushText(TextFile& file) {
  if (file.result != kFileOk || file.buffer.empty()) {
    file.buffer.clear();
    return file.result;
  }
  file.result = Folder().Write(file.handle, file.buffer.data(), file.buffer.size());
  file.buffer.clear();
  return file.result;
}

int AppendText(TextFile& file, const ShortString& text, bool lineEnd) {
  if (file.handle == Files::kNoHandle || !file.writing) return kFileNotOpen;
  if (file.result != kFileOk) return file.result;
  ShortString visible = VisibleText(text);
  file.buffer.insert(file.buffer.end(), visible.begin(), visible.end());
  if (lineEnd) {
    file.buffer.push_back('\r');
    file.buffer.push_back('\n');
  }
  if (file.buffer.size() >= kTextWriteChunk) return FlushText(file);
  return kFileOk;
}

// ---- byte files ----

// Puts the handle at `offset`, with no seek when it stands there already.
int PlaceHandle(ByteFile& file, uint64_t offset) {
  if (file.handlePosition == offset) return kFileOk;
  int result = Folder().Seek(file.handle, offset);
  file.handlePosition = result == kFileOk ? offset : ByteFile::kUnknownPosition;
  return result;
}

void ResyncByteFile(ByteFile& file) {
  uint64_t actual = 0;
  if (Folder().Size(file.handle, actual) == kFileOk) file.size = actual;
  file.position = std::min(file.position, file.size);
}

int OpenByteFile(ByteFile& file, const std::string& name, Files::Mode mode) {
  file = ByteFile{};
  int result = Folder().Open(name, mode, file.handle);
  if (result != kFileOk) {
    file.handle = Files::kNoHandle;
    return result;
  }
  result = Folder().Size(file.handle, file.size);
  if (result != kFileOk) {
    Folder().Close(file.handle);
    file = ByteFile{};
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Text files

ShortString VisibleText(const ShortString& text) {
  ShortString visible = text;
  for (char& c : visible) {
    uint8_t code = static_cast<uint8_t>(c);
    if (code < 0x20 || code == 0x7F) c = kControlMark;
  }
  return visible;
}

int OpenTextRead(TextFile& file, const std::string& name) {
  file = TextFile{};
  file.name = name;
  int result = Folder().Open(name, Files::Mode::kRead, file.handle);
  if (result != kFileOk) file.handle = Files::kNoHandle;
  return Finish(result);
}

bool ReadTextLine(TextFile& file, size_t maxLength, ShortString& line) {
  line.clear();
  if (file.writing || !TextByteReady(file)) return false;
  bool crKept = false;  // the last character kept is a CR that may be half of CR LF
  while (TextByteReady(file)) {
    char c = static_cast<char>(file.buffer[file.position++]);
    if (c == '\n') {
      if (crKept) line.pop_back();
      return true;
    }
    crKept = false;
    if (line.size() < maxLength) {
      line.push_back(c);
      crKept = c == '\r';
    }
  }
  if (crKept) line.pop_back();
  return true;
}

bool TextAtEnd(TextFile& file) {
  return file.writing || !TextByteReady(file);
}

int RewriteText(TextFile& file, const std::string& name) {
  file = TextFile{};
  file.name = name;
  file.tempName = "." + name + ".NEW";
  file.writing = true;
  int result = Folder().Open(file.tempName, Files::Mode::kCreate, file.handle);
  if (result != kFileOk) {
    file = TextFile{};
    return Finish(result);
  }
  return Finish(kFileOk);
}

int WriteTextLine(TextFile& file, const ShortString& text) {
  return Finish(AppendText(file, text, true));
}

int WriteTextRaw(TextFile& file, const ShortString& text) {
  return Finish(AppendText(file, text, false));
}

int CloseText(TextFile& file) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  int result = kFileOk;
  if (!file.writing) {
    result = Folder().Close(file.handle);
    file = TextFile{};
    return Finish(result);
  }
  result = FlushText(file);
  if (result == kFileOk) result = Folder().Sync(file.handle);
  result = FirstFailure(result, Folder().Close(file.handle));
  if (result == kFileOk) result = Folder().Replace(file.tempName, file.name);
  if (result != kFileOk) (void)Folder().Erase(file.tempName);
  file = TextFile{};
  return Finish(result);
}

// ---------------------------------------------------------------------------------------
// Record files

namespace {

int OpenRecords(RecordFile& file, const std::string& name, size_t recordSize, Files::Mode mode) {
  file = RecordFile{};
  file.recordSize = recordSize;
  if (recordSize == 0) return kAccessDenied;
  int result = Folder().Open(name, mode, file.handle);
  if (result != kFileOk) file.handle = Files::kNoHandle;
  return result;
}

}  // namespace

int OpenRecordRead(RecordFile& file, const std::string& name, size_t recordSize) {
  return Finish(OpenRecords(file, name, recordSize, Files::Mode::kRead));
}

int CreateRecordFile(RecordFile& file, const std::string& name, size_t recordSize) {
  return Finish(OpenRecords(file, name, recordSize, Files::Mode::kCreate));
}

int OpenRecordAppend(RecordFile& file, const std::string& name, size_t recordSize) {
  int result = OpenRecords(file, name, recordSize, Files::Mode::kReadWrite);
  if (result == kFileNotFound) {
    (void)Folder().TakeFailureReason();  // expected: a failure to create is the reason
    result = OpenRecords(file, name, recordSize, Files::Mode::kCreate);
  }
  if (result != kFileOk) return Finish(result);
  uint64_t size = 0;
  result = Folder().Size(file.handle, size);
  if (result == kFileOk) {
    file.writePosition = size - size % recordSize;
    result = Folder().Seek(file.handle, file.writePosition);
  }
  if (result != kFileOk) {
    Folder().Close(file.handle);
    file = RecordFile{};
  }
  return Finish(result);
}

bool ReadRecord(RecordFile& file, uint8_t* record) {
  if (file.handle == Files::kNoHandle) return false;
  if (file.buffer.size() - file.position < file.recordSize && !file.endOfFile) {
    file.buffer.erase(file.buffer.begin(), file.buffer.begin() + static_cast<long>(file.position));
    file.position = 0;
    int result = Finish(
        ReadChunk(file.handle, file.buffer, file.recordSize * kRecordsPerRead, file.endOfFile));
    if (result != kFileOk && file.result == kFileOk) file.result = result;
  }
  if (file.buffer.size() - file.position < file.recordSize) return false;
  std::memcpy(record, file.buffer.data() + file.position, file.recordSize);
  file.position += file.recordSize;
  return true;
}

int WriteRecord(RecordFile& file, const uint8_t* record) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  file.written = true;
  int result = Folder().Write(file.handle, record, file.recordSize);
  if (result == kFileOk) {
    file.writePosition += file.recordSize;
  } else {
    // What a failed write left of the record goes, so the file stays whole records; the next
    // record is written where this one began.
    (void)Folder().Truncate(file.handle, file.writePosition);
    (void)Folder().Seek(file.handle, file.writePosition);
    if (file.result == kFileOk) file.result = result;
  }
  return Finish(result);
}

int CloseRecordFile(RecordFile& file) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  int result = file.result;
  if (file.written) result = FirstFailure(result, Folder().Sync(file.handle));
  result = FirstFailure(result, Folder().Close(file.handle));
  file = RecordFile{};
  return Finish(result);
}

// ---------------------------------------------------------------------------------------
// Byte files

int OpenOrCreateByteFile(ByteFile& file, const std::string& name) {
  int result = OpenByteFile(file, name, Files::Mode::kReadWrite);
  // Only a missing file is created: a file that exists but would not open keeps its bytes.
  if (result == kFileNotFound) {
    (void)Folder().TakeFailureReason();  // expected: a failure to create is the reason
    result = OpenByteFile(file, name, Files::Mode::kCreate);
  }
  return Finish(result);
}

int OpenByteFileRead(ByteFile& file, const std::string& name) {
  return Finish(OpenByteFile(file, name, Files::Mode::kRead));
}

int SeekByteFile(ByteFile& file, uint64_t offset) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  file.position = offset;
  return Finish(kFileOk);
}

int SeekByteFileEnd(ByteFile& file) {
  return Finish(SeekByteFile(file, file.size));
}

uint64_t ByteFileSize(const ByteFile& file) {
  return file.size;
}

bool ByteFileAtEnd(const ByteFile& file) {
  return file.position >= file.size;
}

int ReadFileByte(ByteFile& file, uint8_t& byte) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  if (file.position >= file.size) return Finish(kDiskReadError);
  int result = FlushByteFile(file);
  if (result != kFileOk) return Finish(result);
  if (file.position < file.readStart || file.position >= file.readStart + file.readBuffer.size()) {
    file.readBuffer.clear();
    file.readStart = file.position;
    result = PlaceHandle(file, file.position);
    bool endOfFile = false;
    if (result == kFileOk) result = ReadChunk(file.handle, file.readBuffer, kReadChunk, endOfFile);
    file.handlePosition = result == kFileOk ? file.position + file.readBuffer.size()
                                            : ByteFile::kUnknownPosition;
    if (result == kFileOk && file.readBuffer.empty()) result = kDiskReadError;
    if (result != kFileOk) {
      file.readBuffer.clear();
      return Finish(result);
    }
  }
  byte = file.readBuffer[file.position - file.readStart];
  ++file.position;
  return Finish(kFileOk);
}

int WriteFileByte(ByteFile& file, uint8_t byte) {
  return WriteFileBytes(file, &byte, 1);
}

int WriteFileBytes(ByteFile& file, const uint8_t* data, size_t length) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  if (!file.pending.empty() && file.pendingStart + file.pending.size() != file.position) {
    int result = FlushByteFile(file);
    if (result != kFileOk) return Finish(result);
  }
  if (file.pending.empty()) file.pendingStart = file.position;
  // One byte at a time is the common call (records, text): a range insert of one byte costs
  // several times a push_back, and made the rebuild half as fast again.
  if (length == 1) {
    file.pending.push_back(*data);
  } else {
    file.pending.insert(file.pending.end(), data, data + length);
  }
  file.readBuffer.clear();
  file.position += length;
  file.size = std::max(file.size, file.position);
  return Finish(kFileOk);
}

int FlushByteFile(ByteFile& file) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  if (file.pending.empty()) return Finish(kFileOk);
  file.written = true;
  int result = PlaceHandle(file, file.pendingStart);
  if (result == kFileOk)
    result = Folder().Write(file.handle, file.pending.data(), file.pending.size());
  file.handlePosition = result == kFileOk ? file.pendingStart + file.pending.size()
                                          : ByteFile::kUnknownPosition;
  file.pending.clear();
  if (result != kFileOk) ResyncByteFile(file);
  return Finish(result);
}

int CloseByteFile(ByteFile& file) {
  if (file.handle == Files::kNoHandle) return Finish(kFileNotOpen);
  int result = FlushByteFile(file);
  if (file.written) result = FirstFailure(result, Folder().Sync(file.handle));
  result = FirstFailure(result, Folder().Close(file.handle));
  file = ByteFile{};
  return Finish(result);
}

// ---------------------------------------------------------------------------------------
// Names

int RenameFile(const std::string& from, const std::string& to) {
  return Finish(Folder().Rename(from, to));
}

int EraseFile(const std::string& name) {
  return Finish(Folder().Erase(name));
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0;
  size_t starAt = std::string::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && UpperChar(pattern[p]) == UpperChar(name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

const std::string& LastFileFailure() {
  return gFileFailure;
}

void ResetFileFailure() {
  gFileFailure.clear();
}

bool FindFirst(FileSearch& search, const std::string& pattern, std::string& name) {
  search = FileSearch{};
  for (const std::string& candidate : Folder().List()) {
    if (!candidate.empty() && candidate[0] != '.' && NameMatches(pattern, candidate)) {
      search.names.push_back(candidate);
    }
  }
  return FindNext(search, name);
}

bool FindNext(FileSearch& search, std::string& name) {
  if (search.next >= search.names.size()) return false;
  name = search.names[search.next++];
  return true;
}

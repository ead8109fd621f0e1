// The station folder and the printer. Names are DOS names: matched without regard to letter
// case (an exact match first); new files get the name as given. Only regular files whose names
// do not begin with "." are seen. Every operation returns a result code, 0 for success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Result codes, numbered as the DOS run-time library numbers them.
enum FileResult : int {
  kFileOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kFileExists = 80,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kDriveNotReady = 152,
};

class Files {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  enum class Mode {
    kRead,       // existing file, read only
    kReadWrite,  // existing file, read and write
    kCreate,     // created, or emptied when it exists; read and write
  };

  virtual ~Files() = default;
  virtual int Open(const std::string& name, Mode mode, Handle& handle) = 0;
  // Reads up to `size` bytes; `got` < `size` only at the end of the file.
  virtual int Read(Handle handle, uint8_t* data, size_t size, size_t& got) = 0;
  // Writes all `size` bytes at the current position, or fails; on failure some of them may
  // have reached the file.
  virtual int Write(Handle handle, const uint8_t* data, size_t size) = 0;
  virtual int Seek(Handle handle, uint64_t offset) = 0;
  virtual int Size(Handle handle, uint64_t& size) = 0;
  // Cuts the file to `size` bytes (what a failed write left beyond them goes).
  virtual int Truncate(Handle handle, uint64_t size) = 0;
  // Flushes what was written to the disk.
  virtual int Sync(Handle handle) = 0;
  virtual int Close(Handle handle) = 0;
  // Fails with kFileExists when `to` exists (DOS rename never replaces).
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Puts `from` in place of `to` in one step, replacing it (for atomic rewrites).
  virtual int Replace(const std::string& from, const std::string& to) = 0;
  virtual int Erase(const std::string& name) = 0;
  // Names of the regular files of the folder, not beginning with ".", ordered by their
  // upper-cased names.
  virtual std::vector<std::string> List() = 0;
  // The first parallel printer that can be opened for writing.
  virtual int OpenPrinter(Handle& handle) = 0;
  // The system's reason for the first operation that failed since the previous call, with the
  // file's name ("1A2B.PDL: No space left on device"), and forgets it; empty when none failed.
  // Not virtual: the file layer asks after every operation, also after every byte.
  std::string TakeFailureReason() { return std::exchange(failureReason_, {}); }
  bool HasFailureReason() const { return !failureReason_.empty(); }

 protected:
  // For the implementations: the reason of a failure, kept unless an earlier one is waiting
  // (the first failure is the cause; what fails after it within an operation follows from it).
  void NoteFailureReason(std::string reason) {
    if (failureReason_.empty()) failureReason_ = std::move(reason);
  }

 private:
  std::string failureReason_;
};

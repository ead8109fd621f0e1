// The station folder as a DOS directory: names matched without regard to letter case (an exact
// match first), regular files only, DOS rename (never replaces), atomic replace for rewrites.
// The folder keeps the name of each open file and the system's reason for the last failure,
// which the disk message shows below its own text.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/linux/linux_platform.h"

namespace {

// Changes ASCII letters only, whatever the locale, so accented letters in UTF-8 names must match
// exactly.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// stat follows symbolic links: a link to a regular file counts as one, a dangling link does not.
bool IsRegular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The fallback is the calling operation's own result for errors not listed, so EIO during Read
// becomes kDiskReadError.
int ResultOf(int error, int fallback) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case EEXIST:
      return kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    default:
      return fallback;
  }
}

// Calls that take a name check it with ValidName, find the real path through Resolve and then make
// the system call. A handle is the file descriptor itself, and names_ follows it from opening to
// Close so that failures can name the file.
class PosixFiles : public Files {
 public:
  // An empty folder must become ".", or paths would start with "/" and point into the root
  // directory.
  explicit PosixFiles(const std::string& folder) : folder_(folder.empty() ? "." : folder) {}

  int Open(const std::string& name, Mode mode, Handle& handle) override {
    handle = kNoHandle;
    if (!ValidName(name)) return Failed(kFileNotFound, name, "not a name in the station folder");
    std::string path;
    // Creating needs the lookup too: with "log.txt" present, creating "LOG.TXT" empties that file
    // instead of adding a second one that differs only in case.
    bool found = Resolve(name, path);
    // Keeps the descriptor from being inherited by child programs.
    int flags = O_CLOEXEC;
    switch (mode) {
      case Mode::kRead:
        if (!found) return Failed(kFileNotFound, name, std::strerror(ENOENT));
        flags |= O_RDONLY;
        break;
      case Mode::kReadWrite:
        if (!found) return Failed(kFileNotFound, name, std::strerror(ENOENT));
        flags |= O_RDWR;
        break;
      case Mode::kCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return FailedWithErrno(kAccessDenied, name);
    struct stat st;
    // Checks what was really opened, since in kCreate mode the path may belong to a device or FIFO
    // that Resolve did not accept.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return Failed(kAccessDenied, name, "not a regular file");
    }
    handle = fd;
    names_[fd] = name;
    return kFileOk;
  }

  int Read(Handle handle, uint8_t* data, size_t size, size_t& got) override {
    got = 0;
    // One read may return less than asked, so it repeats until `size` or the end of the file. A
    // short `got` with kFileOk therefore means the end was reached.
    while (got < size) {
      ssize_t n = ::read(handle, data + got, size - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return FailedWithErrno(kDiskReadError, NameOf(handle));
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return kFileOk;
  }

  int Write(Handle handle, const uint8_t* data, size_t size) override {
    size_t done = 0;
    // A write may take only part of the data; `done` keeps the place, also across an interrupted
    // call.
    while (done < size) {
      ssize_t n = ::write(handle, data + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return FailedWithErrno(kDiskWriteError, NameOf(handle));
      }
      done += static_cast<size_t>(n);
    }
    return kFileOk;
  }

  // An offset beyond the end is accepted; a later write there leaves a gap that reads as zeros.
  int Seek(Handle handle, uint64_t offset) override {
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
      return FailedWithErrno(kDiskReadError, NameOf(handle));
    }
    return kFileOk;
  }

  int Size(Handle handle, uint64_t& size) override {
    struct stat st;
    if (::fstat(handle, &st) != 0) return FailedWithErrno(kInvalidHandle, NameOf(handle));
    size = static_cast<uint64_t>(st.st_size);
    return kFileOk;
  }

  // A size above the present one extends the file with zeros. The read and write position stays
  // where it was.
  int Truncate(Handle handle, uint64_t size) override {
    if (::ftruncate(handle, static_cast<off_t>(size)) != 0) {
      return FailedWithErrno(kDiskWriteError, NameOf(handle));
    }
    return kFileOk;
  }

  int Sync(Handle handle) override {
    // EINVAL means the descriptor's kind cannot be synced, which counts as success.
    if (::fsync(handle) != 0 && errno != EINVAL) {
      return FailedWithErrno(kDiskWriteError, NameOf(handle));
    }
    return kFileOk;
  }

  int Close(Handle handle) override {
    // The name is copied before its entry goes, because a failed close still has to report it. The
    // entry is dropped in either case, as Linux may hand the same number to the next file opened.
    std::string name = NameOf(handle);
    names_.erase(handle);
    if (::close(handle) != 0) return FailedWithErrno(kInvalidHandle, name);
    return kFileOk;
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (!ValidName(from) || !ValidName(to)) {
      return Failed(kFileNotFound, from, "not a name in the station folder");
    }
    std::string fromPath, toPath;
    if (!Resolve(from, fromPath)) return Failed(kFileNotFound, from, std::strerror(ENOENT));
    // rename() would silently replace an existing target, so the refusal has to come before it.
    if (Resolve(to, toPath)) {
      // A change of letter case only is a rename of the file onto itself.
      if (Upper(from) != Upper(to)) return Failed(kFileExists, to, std::strerror(EEXIST));
      // Resolve has set toPath to the existing spelling. For "a.txt" to "A.TXT" it holds "a.txt",
      // and without this line the rename would change nothing.
      toPath = folder_ + "/" + to;
    }
    if (::rename(fromPath.c_str(), toPath.c_str()) != 0) {
      return FailedWithErrno(kAccessDenied, from);
    }
    return kFileOk;
  }

  int Replace(const std::string& from, const std::string& to) override {
    if (!ValidName(from) || !ValidName(to)) {
      return Failed(kFileNotFound, to, "not a name in the station folder");
    }
    std::string fromPath, toPath;
    if (!Resolve(from, fromPath)) return Failed(kFileNotFound, from, std::strerror(ENOENT));
    // The result does not matter, since toPath is filled either way. An existing target keeps its
    // own spelling: replacing "DATA.TXT" when "data.txt" exists leaves "data.txt" with the new
    // contents.
    Resolve(to, toPath);
    if (::rename(fromPath.c_str(), toPath.c_str()) != 0) return FailedWithErrno(kAccessDenied, to);
    return kFileOk;
  }

  int Erase(const std::string& name) override {
    if (!ValidName(name)) return Failed(kFileNotFound, name, "not a name in the station folder");
    std::string path;
    if (!Resolve(name, path)) return Failed(kFileNotFound, name, std::strerror(ENOENT));
    if (::unlink(path.c_str()) != 0) return FailedWithErrno(kAccessDenied, name);
    return kFileOk;
  }

  std::vector<std::string> List() override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder_.c_str());
    // An unreadable folder looks like an empty one, and Resolve can then match exact names only.
    if (dir == nullptr) return names;
    while (struct dirent* entry = ::readdir(dir)) {
      // Skips hidden files along with "." and "..", so a hidden file is reachable only by its
      // exact name.
      if (entry->d_name[0] == '.') continue;
      std::string name = entry->d_name;
      if (IsRegular(folder_ + "/" + name)) names.push_back(name);
    }
    ::closedir(dir);
    // Names equal but for case are ordered by their bytes, which fixes the one Resolve picks:
    // "Log.txt" comes before "log.txt".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      std::string ua = Upper(a), ub = Upper(b);
      return ua != ub ? ua < ub : a < b;
    });
    return names;
  }

  int OpenPrinter(Handle& handle) override {
    handle = kNoHandle;
    // The first device that opens is used. Its descriptor is entered in names_ like a file's, so
    // Write and Close work on it unchanged.
    for (const char* device : {"/dev/lp0", "/dev/usb/lp0"}) {
      int fd = ::open(device, O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0) {
        handle = fd;
        names_[fd] = "LPT1";
        return kFileOk;
      }
    }
    return kDriveNotReady;
  }

 private:
  int Failed(int result, const std::string& name, const char* reason) {
    NoteFailureReason(name + ": " + reason);
    return result;
  }

  int FailedWithErrno(int fallback, const std::string& name) {
    // Saved first, because later calls may overwrite errno.
    int error = errno;
    return Failed(ResultOf(error, fallback), name, std::strerror(error));
  }

  std::string NameOf(Handle handle) const {
    auto found = names_.find(handle);
    return found != names_.end() ? found->second : "file " + std::to_string(handle);
  }

  // Names stay inside the folder: no path separators, no "." or "..".
  static bool ValidName(const std::string& name) {
    // An embedded NUL would cut the path short at c_str(), so another file than the one named
    // would be used.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
  }

  // The path of the existing regular file `name` (exact match first, then any letter case);
  // false, with the path a new file would get, when there is none.
  bool Resolve(const std::string& name, std::string& path) {
    path = folder_ + "/" + name;
    if (IsRegular(path)) return true;
    struct stat st;
    // lstat also sees a dangling link. Anything that holds the exact name without being a regular
    // file ends the search, so a directory "data" is not passed over for a file "DATA".
    if (::lstat(path.c_str(), &st) == 0) return false;  // a directory or other non-file
    std::string wanted = Upper(name);
    // The folder is read afresh for each inexact lookup, so files added by other programs are
    // found.
    for (const std::string& candidate : List()) {
      if (Upper(candidate) == wanted) {
        path = folder_ + "/" + candidate;
        return true;
      }
    }
    return false;
  }

  std::string folder_;
  std::map<Handle, std::string> names_;  // of the open files of the folder
};

}  // namespace

std::unique_ptr<Files> MakeStationFolder(const std::string& folder) {
  return std::make_unique<PosixFiles>(folder);
}

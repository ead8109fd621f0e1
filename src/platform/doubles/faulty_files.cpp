/*
 * Forwards file operations to the wrapped folder and adds the faults a test has set: failing
 * reads, a disk with limited space, a printer that is not ready. Results from the folder go
 * through Pass, while invented failures go through Fault, which needs the names Open remembers per
 * handle. The printer has a fixed handle and never touches the folder.
 */
#include "platform/doubles/faulty_files.h"

int FaultyFiles::Pass(int result) {
  // The caller asks this object for the reason, so it has to be moved out of the inner one.
  std::string reason = inner_->TakeFailureReason();
  if (!reason.empty()) NoteFailureReason(std::move(reason));
  return result;
}

int FaultyFiles::Fault(int result, Handle handle, const char* reason) {
  NoteFailureReason(names_[handle] + ": " + reason);
  return result;
}

int FaultyFiles::Open(const std::string& name, Mode mode, Handle& handle) {
  int result = Pass(inner_->Open(name, mode, handle));
  if (result == kFileOk) names_[handle] = name;
  return result;
}

int FaultyFiles::Read(Handle handle, uint8_t* data, size_t size, size_t& got) {
  if (failReads) {
    got = 0;
    return Fault(kDiskReadError, handle, "Input/output error");
  }
  return Pass(inner_->Read(handle, data, size, got));
}

int FaultyFiles::Write(Handle handle, const uint8_t* data, size_t size) {
  if (handle == kPrinterHandle) {
    // No failure reason is noted here; the caller gets only the code.
    if (!printerReady) return kDriveNotReady;
    printed.append(reinterpret_cast<const char*>(data), size);
    return kFileOk;
  }
  // With 100 bytes free, a write of 128 puts 100 in the file, adds 100 to bytesWritten, leaves
  // freeBytes at 0 and returns kDiskWriteError. A negative freeBytes skips this branch.
  if (freeBytes >= 0 && static_cast<uint64_t>(freeBytes) < size) {
    size_t fits = static_cast<size_t>(freeBytes);
    if (fits > 0) {
      int result = Pass(inner_->Write(handle, data, fits));
      if (result != kFileOk) return result;
      bytesWritten += fits;
    }
    freeBytes = 0;
    return Fault(kDiskWriteError, handle, "No space left on device");
  }
  int result = Pass(inner_->Write(handle, data, size));
  if (result == kFileOk) {
    bytesWritten += size;
    if (freeBytes >= 0) freeBytes -= static_cast<int64_t>(size);
  }
  return result;
}

int FaultyFiles::Sync(Handle handle) {
  if (handle == kPrinterHandle) return kFileOk;
  return Pass(inner_->Sync(handle));
}

int FaultyFiles::Close(Handle handle) {
  if (handle == kPrinterHandle) return kFileOk;
  names_.erase(handle);
  return Pass(inner_->Close(handle));
}

int FaultyFiles::OpenPrinter(Handle& handle) {
  handle = kPrinterHandle;
  return kFileOk;
}

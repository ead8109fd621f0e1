#include "platform/doubles/faulty_files.h"

int FaultyFiles::Open(const std::string& name, Mode mode, Handle& handle) {
  return inner_->Open(name, mode, handle);
}

int FaultyFiles::Read(Handle handle, uint8_t* data, size_t size, size_t& got) {
  if (failReads) {
    got = 0;
    return kDiskReadError;
  }
  return inner_->Read(handle, data, size, got);
}

int FaultyFiles::Write(Handle handle, const uint8_t* data, size_t size) {
  if (handle == kPrinterHandle) {
    if (!printerReady) return kDriveNotReady;
    printed.append(reinterpret_cast<const char*>(data), size);
    return kFileOk;
  }
  if (freeBytes >= 0 && static_cast<uint64_t>(freeBytes) < size) {
    size_t fits = static_cast<size_t>(freeBytes);
    if (fits > 0) {
      int result = inner_->Write(handle, data, fits);
      if (result != kFileOk) return result;
      bytesWritten += fits;
    }
    freeBytes = 0;
    return kDiskWriteError;
  }
  int result = inner_->Write(handle, data, size);
  if (result == kFileOk) {
    bytesWritten += size;
    if (freeBytes >= 0) freeBytes -= static_cast<int64_t>(size);
  }
  return result;
}

int FaultyFiles::Sync(Handle handle) {
  if (handle == kPrinterHandle) return kFileOk;
  return inner_->Sync(handle);
}

int FaultyFiles::Close(Handle handle) {
  if (handle == kPrinterHandle) return kFileOk;
  return inner_->Close(handle);
}

int FaultyFiles::OpenPrinter(Handle& handle) {
  handle = kPrinterHandle;
  return kFileOk;
}

// Files of tests: a real station folder (a temporary directory) with faults a test can ask for:
// a disk that fills up after a number of bytes, writes or syncs that fail, and a printer that
// is there or not.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/files.h"

class FaultyFiles : public Files {
 public:
  explicit FaultyFiles(std::unique_ptr<Files> inner) : inner_(std::move(inner)) {}

  int Open(const std::string& name, Mode mode, Handle& handle) override;
  int Read(Handle handle, uint8_t* data, size_t size, size_t& got) override;
  int Write(Handle handle, const uint8_t* data, size_t size) override;
  int Seek(Handle handle, uint64_t offset) override { return Pass(inner_->Seek(handle, offset)); }
  int Size(Handle handle, uint64_t& size) override { return Pass(inner_->Size(handle, size)); }
  int Truncate(Handle handle, uint64_t size) override {
    return Pass(inner_->Truncate(handle, size));
  }
  int Sync(Handle handle) override;
  int Close(Handle handle) override;
  int Rename(const std::string& from, const std::string& to) override {
    return Pass(inner_->Rename(from, to));
  }
  int Replace(const std::string& from, const std::string& to) override {
    return Pass(inner_->Replace(from, to));
  }
  int Erase(const std::string& name) override { return Pass(inner_->Erase(name)); }
  std::vector<std::string> List() override { return inner_->List(); }
  int OpenPrinter(Handle& handle) override;

  // Bytes that may still be written before the disk is full; negative for no limit. A write
  // that does not fit writes what fits and fails.
  int64_t freeBytes = -1;
  bool failReads = false;
  bool printerReady = false;
  std::string printed;  // what reached the printer
  uint64_t bytesWritten = 0;

 private:
  // The folder's own failures keep the folder's reasons; a fault asked for gets the reason
  // the system would give ("No space left on device").
  int Pass(int result);
  int Fault(int result, Handle handle, const char* reason);

  static constexpr Handle kPrinterHandle = 1 << 20;
  std::unique_ptr<Files> inner_;
  std::map<Handle, std::string> names_;
};

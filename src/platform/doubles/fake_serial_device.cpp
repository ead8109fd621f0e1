#include "platform/doubles/fake_serial_device.h"

#include <algorithm>

void FakeSerialDevice::Record(Operation::Kind kind, uint32_t value) {
  log.push_back({kind, value, clock_.NowMs()});
}

bool FakeSerialDevice::Open(std::string& reason) {
  Record(Operation::kOpen, openSucceeds);
  if (!openSucceeds) {
    reason = openFailure;
    return false;
  }
  open = true;
  return true;
}

void FakeSerialDevice::Close() {
  Record(Operation::kClose, 0);
  open = false;
}

void FakeSerialDevice::SetLine(uint16_t newDivisor, uint8_t newLineControl) {
  divisor = newDivisor;
  lineControl = newLineControl;
  Record(Operation::kSetLine, static_cast<uint32_t>(newDivisor) << 8 | newLineControl);
}

void FakeSerialDevice::SetModemControl(uint8_t value) {
  modemControl = value;
  Record(Operation::kModemControl, value);
}

void FakeSerialDevice::SetBreak(bool on) {
  breakOn = on;
  Record(on ? Operation::kBreakOn : Operation::kBreakOff, 0);
}

void FakeSerialDevice::Transmit(uint8_t byte) {
  Record(Operation::kTransmit, byte);
  if (onTransmit) onTransmit(byte);
}

std::string FakeSerialDevice::TakeNotice() {
  std::string taken;
  taken.swap(notice);
  return taken;
}

void FakeSerialDevice::InjectAt(uint64_t atMs, const std::string& bytes) {
  uint64_t t = atMs;
  if (!pending_.empty()) t = std::max(t, pending_.back().timeMs + 1);
  for (char c : bytes) pending_.push_back({t++, static_cast<uint8_t>(c)});
}

bool FakeSerialDevice::InjectNow(uint8_t byte) {
  return handler_ != nullptr && handler_(byte);
}

uint64_t FakeSerialDevice::NextEventMs() {
  return pending_.empty() ? kNever : pending_.front().timeMs;
}

void FakeSerialDevice::RunUntil(uint64_t nowMs) {
  while (!pending_.empty() && pending_.front().timeMs <= nowMs) {
    if (!InjectNow(pending_.front().byte)) {
      // The ring is full: offer the byte again a millisecond later.
      pending_.front().timeMs = nowMs + 1;
      return;
    }
    pending_.pop_front();
  }
}

std::string FakeSerialDevice::Transmitted() const {
  std::string bytes;
  for (const Operation& op : log) {
    if (op.kind == Operation::kTransmit) bytes += static_cast<char>(op.value);
  }
  return bytes;
}

std::vector<FakeSerialDevice::Operation> FakeSerialDevice::OperationsOf(
    Operation::Kind kind) const {
  std::vector<Operation> result;
  for (const Operation& op : log) {
    if (op.kind == kind) result.push_back(op);
  }
  return result;
}

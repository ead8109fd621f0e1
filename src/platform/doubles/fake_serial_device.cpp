/*
 * Logs each device operation with its virtual time and plays queued input back through the receive
 * handlers. The inject calls put bytes and modem-status changes into one queue; as an actor, the
 * device tells the clock when the front entry is due and delivers it from RunUntil. Entries leave
 * only from the front, so order holds even while a byte is being refused.
 */
#include "platform/doubles/fake_serial_device.h"

#include <algorithm>

void FakeSerialDevice::Record(Operation::Kind kind, uint32_t value) {
  log.push_back({kind, value, clock_.NowMs()});
}

bool FakeSerialDevice::Open(std::string& reason) {
  // An attempt that fails is logged too, with value 0 instead of 1.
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
  // Both settings share one log value, the line control in the low 8 bits: divisor 12 with line
  // control 3 is logged as 12 * 256 + 3 = 3075.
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
  // Logged before the callback, so whatever the callback makes the device do comes later in the
  // log.
  Record(Operation::kTransmit, byte);
  if (onTransmit) onTransmit(byte);
}

std::string FakeSerialDevice::TakeNotice() {
  std::string taken;
  taken.swap(notice);
  return taken;
}

void FakeSerialDevice::Queue(uint64_t atMs, uint8_t byte, bool isModemStatus) {
  uint64_t t = atMs;
  // Times never fall along the queue. With bytes waiting for 100 and 101, a status change asked
  // for at 100 gets 101, and a byte asked for at 100 after that gets 102.
  if (!pending_.empty()) t = std::max(t, pending_.back().timeMs + (isModemStatus ? 0 : 1));
  pending_.push_back({t, byte, isModemStatus});
}

void FakeSerialDevice::InjectAt(uint64_t atMs, const std::string& bytes) {
  for (char c : bytes) {
    Queue(atMs, static_cast<uint8_t>(c), false);
    ++atMs;
  }
}

void FakeSerialDevice::InjectModemStatusAt(uint64_t atMs, uint8_t status) {
  Queue(atMs, status, true);
}

bool FakeSerialDevice::InjectNow(uint8_t byte) {
  // A missing handler counts as a refusal, so RunUntil keeps the byte queued.
  return handlers_.byte != nullptr && handlers_.byte(byte);
}

void FakeSerialDevice::SetModemStatus(uint8_t status) {
  modemStatus_ = status;
  if (handlers_.modemStatus != nullptr) handlers_.modemStatus(status);
}

uint64_t FakeSerialDevice::NextEventMs() {
  return pending_.empty() ? kNever : pending_.front().timeMs;
}

void FakeSerialDevice::RunUntil(uint64_t nowMs) {
  while (!pending_.empty() && pending_.front().timeMs <= nowMs) {
    if (pending_.front().isModemStatus) {
      SetModemStatus(pending_.front().byte);
      pending_.pop_front();
      continue;
    }
    if (!InjectNow(pending_.front().byte)) {
      // The ring is full: offer the byte again a millisecond later.
      pending_.front().timeMs = nowMs + 1;
      // The entries behind may already be due, but they wait: the loop looks only at the front.
      // The later time also keeps the clock from finding the same event due again at this moment.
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

// The serial device of tests: records every device operation with its virtual time, delivers
// injected bytes and modem-line changes through the receive handlers at their times and in
// their order (holding them while the byte handler refuses), and lets a test set the modem
// status lines or answer what is transmitted.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/doubles/virtual_clock.h"
#include "platform/serial_device.h"

class FakeSerialDevice : public SerialDevice, public Actor {
 public:
  explicit FakeSerialDevice(VirtualClock& clock) : clock_(clock) {}

  struct Operation {
    enum Kind { kOpen, kClose, kSetLine, kModemControl, kBreakOn, kBreakOff, kTransmit } kind;
    uint32_t value = 0;
    uint64_t timeMs = 0;
  };

  bool Open(std::string& reason) override;
  void Close() override;
  void SetLine(uint16_t divisor, uint8_t lineControl) override;
  void SetModemControl(uint8_t modemControl) override;
  uint8_t ModemStatus() override { return modemStatus_; }
  void SetBreak(bool on) override;
  bool TransmitterReady() override { return transmitterReady; }
  void Transmit(uint8_t byte) override;
  void StartReceiving(const ReceiveHandlers& handlers) override { handlers_ = handlers; }
  std::string TakeNotice() override;

  uint64_t NextEventMs() override;
  void RunUntil(uint64_t nowMs) override;

  // Bytes the TNC sends, delivered from virtual time `atMs` on (one per millisecond).
  void InjectAt(uint64_t atMs, const std::string& bytes);
  // The modem status lines change to `status` at virtual time `atMs`, after the bytes injected
  // before it.
  void InjectModemStatusAt(uint64_t atMs, uint8_t status);
  // Delivers one byte now; false when the handler refused it.
  bool InjectNow(uint8_t byte);
  // The lines change now, after the bytes delivered so far.
  void SetModemStatus(uint8_t status);
  // Every byte transmitted so far.
  std::string Transmitted() const;
  std::vector<Operation> OperationsOf(Operation::Kind kind) const;

  // Called for every transmitted byte (a scripted TNC answers here).
  std::function<void(uint8_t byte)> onTransmit;

  bool openSucceeds = true;
  std::string openFailure = "No such file or directory";
  bool transmitterReady = true;
  uint8_t modemControl = 0;
  uint16_t divisor = 0;
  uint8_t lineControl = 0;
  bool breakOn = false;
  bool open = false;
  std::string notice;
  std::vector<Operation> log;

 private:
  struct Pending {
    uint64_t timeMs;
    uint8_t byte;
    bool isModemStatus;  // `byte` is the new state of the modem status lines
  };
  void Record(Operation::Kind kind, uint32_t value);
  void Queue(uint64_t atMs, uint8_t byte, bool isModemStatus);
  VirtualClock& clock_;
  ReceiveHandlers handlers_;
  uint8_t modemStatus_ = kMsrCts;
  std::deque<Pending> pending_;
};

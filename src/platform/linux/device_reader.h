// What the tty and the network device share: the notices for the operator, the stop signal of
// a reader thread, and handing received bytes to the receive handler the way the UART's
// interrupt would, one at a time, holding a refused byte and offering it again about every
// millisecond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/serial_device.h"

// Notices for the operator, added by the reader thread and taken by the main line, oldest
// first, so "lost" and "is back" are never merged. A server or device that repeats itself
// cannot fill memory or the screen: a notice equal to the one before it is counted into it,
// and beyond kMaxNotices the oldest are dropped and counted.
class NoticeQueue {
 public:
  static constexpr size_t kMaxNotices = 16;
  void Add(std::string notice);
  // The oldest notice ("... (N times)" for a repeated one), or empty. A count of dropped
  // notices comes first.
  std::string Take();

 private:
  struct Notice {
    std::string text;
    uint64_t times;
  };
  std::mutex mutex_;
  std::deque<Notice> notices_;
  uint64_t dropped_ = 0;
};

// A pipe that a reader thread polls beside its device, so Close can end a blocking wait.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  bool Valid() const { return readEnd_ >= 0; }
  int Fd() const { return readEnd_; }
  void Raise();
  void Clear();
  bool Raised() const;
  // Waits up to `ms`; true when the signal was raised.
  bool WaitMs(int ms) const;

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

// Offers each byte to the byte handler in order; a refused byte is offered again after ~1 ms
// until it is taken. False when `stop` was raised first (the rest is dropped: the device is
// closing). Wakes the main thread when it had to wait and after the last byte.
[[nodiscard]] bool DeliverBytes(const ReceiveHandlers& handlers, const uint8_t* bytes, size_t count,
                                const StopSignal& stop);
// Hands a change of the modem status lines over after the bytes delivered so far, and wakes
// the main thread.
void DeliverModemStatus(const ReceiveHandlers& handlers, uint8_t status);

// Waits until `fd` is readable or `stop` is raised, or `timeoutMs` passes (-1: no limit).
enum class WaitResult { kReadable, kStopped, kTimeout, kHangUp };
WaitResult WaitReadable(int fd, const StopSignal& stop, int timeoutMs);

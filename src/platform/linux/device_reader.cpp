/*
 * Moves received bytes and operator notices from a device's reader thread to the main thread. A
 * mutex guards the notices, while the stop signal is a pipe because poll can watch it beside the
 * device. Its byte stays there until Clear, so once raised it ends every later wait as well.
 */
#include "platform/linux/device_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "platform/linux/linux_platform.h"

void NoticeQueue::Add(std::string notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the newest notice is compared: A, A, B, A is kept as A twice, then B, then A.
  if (!notices_.empty() && notices_.back().text == notice) {
    ++notices_.back().times;
    return;
  }
  if (notices_.size() == kMaxNotices) {
    notices_.pop_front();
    ++dropped_;
  }
  notices_.push_back({std::move(notice), 1});
}

std::string NoticeQueue::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dropped_ > 0) {
    std::string text = std::to_string(dropped_) + " older device notices were dropped";
    dropped_ = 0;
    return text;
  }
  if (notices_.empty()) return "";
  Notice notice = std::move(notices_.front());
  notices_.pop_front();
  if (notice.times > 1) notice.text += " (" + std::to_string(notice.times) + " times)";
  return notice.text;
}

StopSignal::StopSignal() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
  }
}

StopSignal::~StopSignal() {
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

void StopSignal::Raise() {
  char byte = 1;
  // The pipe does not block: if it is full the write fails at once, and the bytes already in it
  // still signal.
  ssize_t ignored = ::write(writeEnd_, &byte, 1);
  (void)ignored;
}

void StopSignal::Clear() {
  char buffer[16];
  // Ends when the emptied pipe makes read fail instead of blocking.
  while (::read(readEnd_, buffer, sizeof buffer) > 0) {
  }
}

bool StopSignal::Raised() const {
  return WaitMs(0);
}

bool StopSignal::WaitMs(int ms) const {
  pollfd fd{readEnd_, POLLIN, 0};
  return ::poll(&fd, 1, ms) > 0 && (fd.revents & POLLIN) != 0;
}

bool DeliverBytes(const ReceiveHandlers& handlers, const uint8_t* bytes, size_t count,
                  const StopSignal& stop) {
  for (size_t i = 0; i < count; ++i) {
    while (!handlers.byte(bytes[i])) {
      // The ring is full: let the main thread take bytes, then offer this one again.
      WakeMainThread();
      // This wait is both the pause before the next offer and the check for a stop.
      if (stop.WaitMs(1)) return false;
    }
  }
  if (count > 0) WakeMainThread();
  return true;
}

void DeliverModemStatus(const ReceiveHandlers& handlers, uint8_t status) {
  if (handlers.modemStatus != nullptr) handlers.modemStatus(status);
  WakeMainThread();
}

WaitResult WaitReadable(int fd, const StopSignal& stop, int timeoutMs) {
  pollfd fds[2] = {{stop.Fd(), POLLIN, 0}, {fd, POLLIN, 0}};
  nfds_t count = fd >= 0 ? 2 : 1;
  int ready = ::poll(fds, count, timeoutMs);
  // A poll cut short by a signal also lands here, so kTimeout can come back even with no limit
  // set.
  if (ready <= 0) return WaitResult::kTimeout;
  if ((fds[0].revents & POLLIN) != 0) return WaitResult::kStopped;
  // Readable is tested before hang-up, so bytes still buffered are read first.
  if (count == 2 && (fds[1].revents & POLLIN) != 0) return WaitResult::kReadable;
  if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return WaitResult::kHangUp;
  }
  return WaitResult::kTimeout;
}

// The two ends of the wake pipe, made once per process and never closed: the signal handler
// may write to it at any moment.
#include "platform/linux/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/linux/linux_platform.h"

namespace {
std::atomic<int> gReadEnd{-1};
std::atomic<int> gWriteEnd{-1};
std::once_flag gOpened;
}  // namespace

void OpenWakePipe() {
  std::call_once(gOpened, [] {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    gReadEnd.store(ends[0]);
    gWriteEnd.store(ends[1]);
  });
}

int WakePipeReadEnd() {
  return gReadEnd.load();
}

void SignalWakePipe() {
  int fd = gWriteEnd.load();
  if (fd < 0) return;
  int savedErrno = errno;
  char byte = 1;
  ssize_t ignored = ::write(fd, &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

void DrainWakePipe() {
  int fd = gReadEnd.load();
  if (fd < 0) return;
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

void WakeMainThread() {
  SignalWakePipe();
}

// Real time: the monotonic clock, delays paced against absolute deadlines, the main loop's idle
// wait in poll() on the keyboard and the wake pipe, and the local date and time. The clock
// keeps the deadline of the last delay so that a run of short delays adds up exactly. Every
// wait first brings the terminal up to date, so what was drawn before it is seen while it lasts.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/linux/linux_platform.h"
#include "platform/linux/wake_pipe.h"

namespace {

constexpr int64_t kNanosPerMs = 1000000;
// A delay that starts this soon after the previous deadline continues from that deadline, so
// a thread held up by a busy machine catches up rather than falling behind for good; the
// bytes of a catch-up go out at the line's own pace.
constexpr int64_t kPacingSlackNs = 10 * kNanosPerMs;

int64_t MonotonicNs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SleepUntil(int64_t deadline) {
  timespec until{static_cast<time_t>(deadline / 1000000000),
                 static_cast<long>(deadline % 1000000000)};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    CheckTermination();
  }
}

class RealClock : public Clock {
 public:
  RealClock() : keyboardIsTerminal_(::isatty(STDIN_FILENO) == 1) { OpenWakePipe(); }

  uint64_t NowMs() override { return static_cast<uint64_t>(MonotonicNs() / kNanosPerMs); }

  void DelayMs(uint32_t ms) override {
    int64_t now = MonotonicNs();
    bool continues =
        havePrevious_ && now >= previousDeadline_ && now - previousDeadline_ <= kPacingSlackNs;
    int64_t deadline = (continues ? previousDeadline_ : now) + ms * kNanosPerMs;
    previousDeadline_ = deadline;
    havePrevious_ = true;

    CheckTermination();
    // What was drawn just before the delay must be on the terminal while it lasts: a drawing
    // the terminal holds back for its batch interval is asked for again when it is due.
    for (;;) {
      int due = gPlatform.terminal != nullptr ? gPlatform.terminal->Refresh(false) : -1;
      int64_t wake = due < 0 ? deadline : std::min(deadline, MonotonicNs() + due * kNanosPerMs);
      SleepUntil(wake);
      if (wake >= deadline) return;
    }
  }

  void IdleWait(uint32_t maxMs) override {
    if (gPlatform.terminal != nullptr) gPlatform.terminal->Refresh(true);
    CheckTermination();
    pollfd fds[2];
    nfds_t count = 0;
    int wake = WakePipeReadEnd();
    if (wake >= 0) fds[count++] = {wake, POLLIN, 0};
    if (keyboardIsTerminal_) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(fds, count, static_cast<int>(maxMs));
    if (ready > 0 && wake >= 0 && (fds[0].revents & POLLIN) != 0) DrainWakePipe();
    CheckTermination();
  }

  DateTime LocalTime() override {
    time_t now = ::time(nullptr);
    tm local;
    DateTime result;
    if (::localtime_r(&now, &local) == nullptr) return result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
  }

 private:
  bool keyboardIsTerminal_;
  bool havePrevious_ = false;
  int64_t previousDeadline_ = 0;
};

}  // namespace

std::unique_ptr<Clock> MakeRealClock() {
  return std::make_unique<RealClock>();
}

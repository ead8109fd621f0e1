// Time: a monotonic millisecond count, delays, the main loop's idle wait, and the PC clock.
// Every wait of the program goes through here, so tests can run it on virtual time.
#pragma once

#include <cstdint>

struct DateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  // Waits at least `ms` milliseconds. Consecutive short delays are paced against absolute
  // deadlines, so a run of 1 ms delays adds up to 1 ms each and does not drift.
  virtual void DelayMs(uint32_t ms) = 0;
  // The main loop's wait when a pass found nothing to do: returns after at most `maxMs`, or
  // earlier when a key, a received byte or another event may be there.
  virtual void IdleWait(uint32_t maxMs) = 0;
  // The PC clock: local date and time.
  virtual DateTime LocalTime() = 0;
};

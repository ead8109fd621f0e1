/*
 * Checks that virtual time stops at actors' events and that the calendar time follows it, using an
 * actor with a list of due times.
 */
#include "platform/doubles/virtual_clock.h"

#include <gtest/gtest.h>

namespace {

class TimedActor : public Actor {
 public:
  std::vector<uint64_t> due;
  std::vector<uint64_t> seen;
  uint64_t NextEventMs() override { return due.empty() ? kNever : due.front(); }
  void RunUntil(uint64_t now) override {
    while (!due.empty() && due.front() <= now) {
      // Records the clock's time, not the due time, so a clock that jumped straight to 10 would
      // leave {10, 10} instead of {5, 7}.
      seen.push_back(now);
      due.erase(due.begin());
    }
  }
};

TEST(VirtualClock, DelayRunsEveryEventAtItsTime) {
  VirtualClock clock;
  TimedActor actor;
  actor.due = {5, 7, 30};
  clock.AddActor(&actor);
  clock.DelayMs(10);
  EXPECT_EQ(clock.NowMs(), 10u);
  EXPECT_EQ(actor.seen, (std::vector<uint64_t>{5, 7}));
}

TEST(VirtualClock, IdleWaitEndsAtTheNextEvent) {
  VirtualClock clock;
  TimedActor actor;
  actor.due = {3};
  clock.AddActor(&actor);
  clock.IdleWait(10);
  EXPECT_EQ(clock.NowMs(), 3u);
  // Nothing is due any more, so the wait runs its full length: 3 + 10 = 13.
  clock.IdleWait(10);
  EXPECT_EQ(clock.NowMs(), 13u);
}

TEST(VirtualClock, LocalTimeFollowsTheEpoch) {
  VirtualClock clock;
  clock.SetEpochSeconds(699408000);  // 1992-03-01 00:00:00
  clock.DelayMs(61000);
  DateTime t = clock.LocalTime();
  EXPECT_EQ(t.year, 1992);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  EXPECT_EQ(SecondsFromDateTime(t), 699408061);
}

}  // namespace

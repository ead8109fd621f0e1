// The real clock on real time: only lower bounds are checked, and upper bounds so far above
// the expected times that no loaded machine reaches them.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/linux/linux_platform.h"

namespace {

using Steady = std::chrono::steady_clock;

int64_t MsSince(Steady::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

TEST(RealClock, ShortDelaysAddUpToAtLeastTheirSum) {
  auto clock = MakeRealClock();
  uint64_t before = clock->NowMs();
  auto start = Steady::now();
  for (int i = 0; i < 200; ++i) clock->DelayMs(1);
  EXPECT_GE(MsSince(start), 200);
  EXPECT_GE(clock->NowMs() - before, 200u);
}

TEST(RealClock, WakeEndsTheIdleWaitAndIsThenUsedUp) {
  auto clock = MakeRealClock();
  WakeMainThread();
  WakeMainThread();
  auto start = Steady::now();
  clock->IdleWait(60000);
  EXPECT_LT(MsSince(start), 30000);
  // Both wakes were taken by that wait: the next one lasts its time.
  start = Steady::now();
  clock->IdleWait(50);
  EXPECT_GE(MsSince(start), 50);

  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WakeMainThread();
  });
  start = Steady::now();
  clock->IdleWait(60000);
  EXPECT_LT(MsSince(start), 30000);
  waker.join();
}

TEST(RealClock, LocalTimeIsTheSystemsLocalTime) {
  auto clock = MakeRealClock();
  DateTime got = clock->LocalTime();
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  EXPECT_EQ(got.year, local.tm_year + 1900);
  EXPECT_EQ(got.month, local.tm_mon + 1);
  EXPECT_EQ(got.day, local.tm_mday);
  EXPECT_GE(got.hour, 0);
  EXPECT_LT(got.hour, 24);
}

}  // namespace

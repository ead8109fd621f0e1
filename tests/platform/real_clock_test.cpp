// The real clock on real time: only lower bounds are checked, and upper bounds so far above
// the expected times that no loaded machine reaches them.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "platform/platform.h"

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

// A terminal that holds back the first drawing for `holdMs`, as the presenter does within its
// batch interval, and notes when it was asked to draw.
class HoldingTerminal : public Terminal {
 public:
  explicit HoldingTerminal(int holdMs) : holdMs_(holdMs) {}
  bool KeyReady() override { return false; }
  KeyCode ReadKey() override { return 0; }
  int Refresh(bool) override {
    asked.push_back(Steady::now());
    return asked.size() == 1 ? holdMs_ : -1;
  }
  void Bell() override {}
  int VideoMode() override { return 3; }
  void Suspend() override {}
  void Resume() override {}

  std::vector<Steady::time_point> asked;

 private:
  int holdMs_;
};

// The drawing held back at the start of a long delay is asked for again once it is due, while
// the delay lasts; one that is not held back is asked for once.
TEST(RealClock, DelayAsksAgainForTheDrawingHeldBackAtItsStart) {
  auto clock = MakeRealClock();
  Terminal* before = gPlatform.terminal;
  for (int holdMs : {30, -1}) {
    HoldingTerminal terminal(holdMs);
    gPlatform.terminal = &terminal;
    auto start = Steady::now();
    clock->DelayMs(300);
    if (holdMs < 0) {
      EXPECT_EQ(terminal.asked.size(), 1u);
      continue;
    }
    ASSERT_EQ(terminal.asked.size(), 2u);
    EXPECT_GE(terminal.asked[1] - terminal.asked[0], std::chrono::milliseconds(holdMs));
    EXPECT_GE(MsSince(start), 300);
  }
  gPlatform.terminal = before;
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

// Virtual time for tests. Delays and the idle wait advance simulated time and run the actors
// (the simulated TNC and satellite, the scripted keyboard, injected serial bytes) up to it, so
// a whole satellite pass runs in milliseconds and is exactly repeatable.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"

constexpr uint64_t kNever = UINT64_MAX;

class Actor {
 public:
  virtual ~Actor() = default;
  // Time of the actor's next event, or kNever.
  virtual uint64_t NextEventMs() = 0;
  // Runs what is due up to and including `nowMs`.
  virtual void RunUntil(uint64_t nowMs) = 0;
};

class VirtualClock : public Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void DelayMs(uint32_t ms) override;
  void IdleWait(uint32_t maxMs) override;
  DateTime LocalTime() override;

  void AddActor(Actor* actor);
  void RemoveActor(Actor* actor);
  // Runs every event up to `timeMs`, then stands at it.
  void AdvanceTo(uint64_t timeMs);
  // The PC clock reads `seconds` (since 1970-01-01 00:00:00) at virtual time 0.
  void SetEpochSeconds(int64_t seconds) { epochSeconds_ = seconds; }
  int64_t EpochSeconds() const { return epochSeconds_ + static_cast<int64_t>(now_ / 1000); }
  // Called once when virtual time passes `limitMs`: a guard against a program that never ends.
  void SetLimit(uint64_t limitMs, std::function<void()> onLimit);

 private:
  uint64_t NextEvent() const;
  uint64_t now_ = 0;
  int64_t epochSeconds_ = 0;
  std::vector<Actor*> actors_;
  uint64_t limit_ = kNever;
  std::function<void()> onLimit_;
};

// Calendar conversion of the PC clock (no time zone): seconds since 1970 to a date and back.
DateTime DateTimeFromSeconds(int64_t seconds);
int64_t SecondsFromDateTime(const DateTime& dateTime);

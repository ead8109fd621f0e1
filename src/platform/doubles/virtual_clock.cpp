/*
 * Moves simulated time from event to event and lets every actor run at each stop. DelayMs and
 * IdleWait both check for termination first and then go through AdvanceTo, the one place where
 * time changes. The PC clock is derived from the same count, by adding whole elapsed seconds to
 * the epoch and converting to a calendar date.
 */
#include "platform/doubles/virtual_clock.h"

#include <algorithm>

namespace {
constexpr int kMaxRoundsAtOneTime = 100000;
}  // namespace

#include "platform/platform.h"

void VirtualClock::AddActor(Actor* actor) {
  actors_.push_back(actor);
}

void VirtualClock::RemoveActor(Actor* actor) {
  actors_.erase(std::remove(actors_.begin(), actors_.end(), actor), actors_.end());
}

uint64_t VirtualClock::NextEvent() const {
  uint64_t next = kNever;
  for (Actor* actor : actors_) next = std::min(next, actor->NextEventMs());
  return next;
}

void VirtualClock::AdvanceTo(uint64_t timeMs) {
  // Time never runs backwards; a target already passed still runs what is due now.
  if (timeMs < now_) timeMs = now_;
  // Actors may add events at the present time; the next round runs them. An actor whose
  // event stays due after it ran is broken: stop rather than spin.
  for (int roundsAtThisTime = 0; roundsAtThisTime < kMaxRoundsAtOneTime;) {
    uint64_t next = NextEvent();
    if (next > timeMs) break;
    if (next > now_) {
      now_ = next;
      // Only rounds without progress count towards the bound, so a long advance with many events
      // is not cut short.
      roundsAtThisTime = 0;
    } else {
      ++roundsAtThisTime;
    }
    // Indexed because an actor may add another while it runs, which could invalidate iterators.
    for (size_t i = 0; i < actors_.size(); ++i) actors_[i]->RunUntil(now_);
  }
  now_ = timeMs;
  // Actors run once more at the target even with no event due, which lets scripted actions that
  // wait on a condition be checked.
  for (size_t i = 0; i < actors_.size(); ++i) actors_[i]->RunUntil(now_);
  if (now_ >= limit_ && onLimit_) {
    // Both are cleared before the call, so it happens once and the callback may set a new limit.
    limit_ = kNever;
    auto onLimit = std::move(onLimit_);
    onLimit();
  }
}

void VirtualClock::DelayMs(uint32_t ms) {
  CheckTermination();
  AdvanceTo(now_ + ms);
}

void VirtualClock::IdleWait(uint32_t maxMs) {
  CheckTermination();
  uint64_t until = now_ + maxMs;
  uint64_t next = NextEvent();
  // Moves at least 1 ms, so a polling loop cannot stand still. At 100 with maxMs 10, an event at
  // 104 ends the wait at 104, none before 110 gives 110, and one already due gives 101.
  AdvanceTo(std::max(now_ + 1, std::min(until, next)));
}

void VirtualClock::SetLimit(uint64_t limitMs, std::function<void()> onLimit) {
  limit_ = limitMs;
  onLimit_ = std::move(onLimit);
}

DateTime VirtualClock::LocalTime() {
  return DateTimeFromSeconds(EpochSeconds());
}

namespace {
// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so that date gives 0.
  return era * 146097 + doe - 719468;
}
}  // namespace

DateTime DateTimeFromSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates towards zero, so times before 1970 need a borrow: -1 becomes day -1 with
  // 86399 seconds, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out of the day count before dividing, so the last day of a leap year does
  // not spill into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateTime result;
  result.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March as 0: 9 is December, 10 is January, which the next line moves into
  // the following year.
  result.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  result.year = static_cast<int>(yoe + era * 400 + (result.month <= 2));
  result.hour = static_cast<int>(rest / 3600);
  result.minute = static_cast<int>(rest % 3600 / 60);
  result.second = static_cast<int>(rest % 60);
  return result;
}

int64_t SecondsFromDateTime(const DateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

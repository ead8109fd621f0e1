// The world's timers: a short list, searched for the earliest, so that ties run in the order
// they were set and nothing depends on the iteration order of a container.
#include <algorithm>

#include "sim/sim_parts.h"

void ScheduleTimer(SimWorld& world, uint64_t atUs, SimTimerKind kind, uint32_t generation) {
  world.timers.push_back({std::max(atUs, world.nowUs), world.timerOrder++, kind, generation});
}

namespace {
bool Earlier(const SimTimer& a, const SimTimer& b) {
  return a.atUs != b.atUs ? a.atUs < b.atUs : a.order < b.order;
}
}  // namespace

uint64_t NextTimerUs(const SimWorld& world) {
  uint64_t next = kSimNever;
  for (const SimTimer& timer : world.timers) next = std::min(next, timer.atUs);
  return next;
}

bool TakeDueTimer(SimWorld& world, SimTimer& timer) {
  auto earliest = std::min_element(world.timers.begin(), world.timers.end(), Earlier);
  if (earliest == world.timers.end() || earliest->atUs > world.nowUs) return false;
  timer = *earliest;
  world.timers.erase(earliest);
  return true;
}

uint64_t MsToUs(uint32_t ms) {
  return static_cast<uint64_t>(ms) * 1000;
}

bool FaultPassMatches(int pass, const SimWorld& world) {
  return pass == 0 || pass == world.pass;
}

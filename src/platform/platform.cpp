/*
 * Holds the shared host services and video memory, and turns counted termination signals into an
 * orderly or an immediate end.
 */
#include "platform/platform.h"

#include "platform/video.h"

Platform gPlatform;
VideoMemory gVideo;

namespace {
void (*gOrderlyEnd)() = nullptr;
void (*gImmediateEnd)() = nullptr;
bool gTerminating = false;  // the orderly end has begun
uint64_t gTerminationDeadlineMs = 0;
}  // namespace

void ResetVideoMemory() {
  gVideo = VideoMemory{};
}

void SetTerminationHandler(void (*orderlyEnd)(), void (*immediateEnd)()) {
  gOrderlyEnd = orderlyEnd;
  gImmediateEnd = immediateEnd;
  gTerminating = false;
}

void CheckTermination() {
  if (gOrderlyEnd == nullptr || gPlatform.process == nullptr) return;
  int signals = gPlatform.process->TerminationSignals();
  if (signals == 0) return;
  if (!gTerminating) {
    // Its own waits come back here, where they may only cut it short.
    gTerminating = true;
    gTerminationDeadlineMs = gPlatform.clock->NowMs() + kOrderlyEndLimitMs;
    // Two signals already counted at the first check skip the orderly end and go to the test
    // below.
    if (signals == 1) {
      gOrderlyEnd();
      return;
    }
  }
  // If the first signal is seen at 5000 ms, checks from 15000 ms on are late.
  bool late = gPlatform.clock->NowMs() >= gTerminationDeadlineMs;
  if ((signals > 1 || late) && gImmediateEnd != nullptr) gImmediateEnd();
}

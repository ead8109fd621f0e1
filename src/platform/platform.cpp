#include "platform/platform.h"

#include "platform/video.h"

Platform gPlatform;
VideoMemory gVideo;

namespace {
void (*gTerminationHandler)() = nullptr;
bool gTerminating = false;
}  // namespace

void ResetVideoMemory() {
  gVideo = VideoMemory{};
}

void SetTerminationHandler(void (*handler)()) {
  gTerminationHandler = handler;
  gTerminating = false;
}

void CheckTermination() {
  if (gTerminating || gTerminationHandler == nullptr || gPlatform.process == nullptr) return;
  if (!gPlatform.process->TerminationRequested()) return;
  gTerminating = true;  // the handler's own waits must not enter it again
  gTerminationHandler();
}

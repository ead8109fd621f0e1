// Tones and delays. A terminal has a bell and no tone generator, so a tone sequence (the
// rising error beep, the session-end alert) rings the bell once when it starts; the caller's
// delays keep its length. A tone is taken as the start of a new sequence when no tone sounds
// and the last one stopped more than kToneSequenceGapMs ago.
#include "platform/platform.h"
#include "screen/console.h"

namespace {

bool gToneOn = false;
bool gToneEverStopped = false;
uint64_t gToneStoppedMs = 0;

}  // namespace

void ResetConsoleSound() {
  gToneOn = false;
  gToneEverStopped = false;
  gToneStoppedMs = 0;
}

void Delay(uint32_t ms) {
  gPlatform.clock->DelayMs(ms);
}

void Sound(uint32_t) {
  if (gToneOn) return;  // a change of frequency within a sounding tone
  uint64_t now = gPlatform.clock->NowMs();
  bool continuesSequence = gToneEverStopped && now - gToneStoppedMs <= kToneSequenceGapMs;
  if (!continuesSequence) gPlatform.terminal->Bell();
  gToneOn = true;
}

void NoSound() {
  if (!gToneOn) return;
  gToneOn = false;
  gToneEverStopped = true;
  gToneStoppedMs = gPlatform.clock->NowMs();
}

// The two alert sounds, as tables of tones; a frequency of 0 is a silence.
#include "console/main_screen.h"
#include "screen/console.h"

namespace {

struct Tone {
  uint32_t hertz;
  uint32_t ms;
};

constexpr Tone kErrorBeep[] = {{300, 100}, {600, 100}, {900, 100}};
constexpr Tone kSessionEndAlert[] = {{1200, 350}, {0, 80}, {1200, 50}, {0, 80}, {1200, 50}};

template <size_t N>
void Play(const Tone (&tones)[N]) {
  for (const Tone& tone : tones) {
    if (tone.hertz == 0) {
      NoSound();
    } else {
      Sound(tone.hertz);
    }
    Delay(tone.ms);
  }
  NoSound();
}

}  // namespace

void ErrorBeep() {
  Play(kErrorBeep);
}
void SessionEndAlert() {
  Play(kSessionEndAlert);
}

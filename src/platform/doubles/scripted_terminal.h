// The terminal of tests: keys come from a script, each released at a virtual time or once the
// screen shows a text; bells and hand-overs are counted; nothing is drawn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/doubles/virtual_clock.h"
#include "platform/terminal.h"

class ScriptedTerminal : public Terminal, public Actor {
 public:
  explicit ScriptedTerminal(VirtualClock& clock) : clock_(clock) {}

  bool KeyReady() override;
  KeyCode ReadKey() override;
  void Refresh(bool) override {}
  void Bell() override { ++bells; }
  int VideoMode() override { return videoMode; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }

  uint64_t NextEventMs() override;
  void RunUntil(uint64_t) override {}

  // Keys released at virtual time `atMs` (or at once when it has passed).
  void PressAt(uint64_t atMs, KeyCode key);
  // Keys released when the screen shows `text` somewhere, after the keys before them.
  void PressWhenShown(const std::string& text, KeyCode key);
  void TypeWhenShown(const std::string& text, const std::string& typed);
  // Keys released `delayMs` after the key before them was read (or after now, if none).
  void PressAfter(uint64_t delayMs, KeyCode key);
  void Type(const std::string& typed);  // each character after 1 ms
  bool ScriptDone() const { return script_.empty(); }

  // Called when the program waits for a key and the script has none left; the default stops
  // the test with a failure.
  std::function<void()> onStarved;

  int bells = 0;
  int suspends = 0;
  int resumes = 0;
  int videoMode = 3;
  uint64_t keysRead = 0;

 private:
  struct Step {
    enum Kind { kAt, kWhenShown, kAfter } kind;
    uint64_t timeMs = 0;
    std::string text;
    KeyCode key = 0;
  };
  bool HeadReady();
  VirtualClock& clock_;
  std::deque<Step> script_;
  uint64_t lastReadMs_ = 0;
};

// True when any row of the video memory contains `text`.
bool ScreenShows(const std::string& text);
// Row `row` (1-based) of the video memory as text.
std::string ScreenRow(int row);

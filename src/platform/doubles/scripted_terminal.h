// The terminal of tests: keys come from a script, each released at a virtual time, a delay
// after the key before it, once the screen shows a text, or once a condition holds; a script
// step may also run a test's own action (a snapshot, a fault) at that point. Bells and
// hand-overs are counted; nothing is drawn.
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
  int Refresh(bool) override { return -1; }
  void Bell() override { ++bells; }
  int VideoMode() override { return videoMode; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }

  uint64_t NextEventMs() override;
  void RunUntil(uint64_t nowMs) override;

  // Keys released at virtual time `atMs` (or at once when it has passed).
  void PressAt(uint64_t atMs, KeyCode key);
  // Keys released `delayMs` after the step before them (or after the start).
  void PressAfter(uint64_t delayMs, KeyCode key);
  // Keys released when the screen shows `text` somewhere, after the steps before them.
  void PressWhenShown(const std::string& text, KeyCode key);
  void TypeWhenShown(const std::string& text, const std::string& typed);
  // Keys released when `condition` holds.
  void PressWhen(std::function<bool()> condition, KeyCode key);
  void Type(const std::string& typed);  // each character 1 ms after the one before
  // Runs `action` once `condition` holds (checked whenever time moves or keys are looked at).
  void DoWhen(std::function<bool()> condition, std::function<void()> action);
  bool ScriptDone() const { return script_.empty(); }

  // Called when the program waits for a key and the script has none left; it may add steps.
  // Without it, or when it adds none, the test process stops with a message.
  std::function<void()> onStarved;

  int bells = 0;
  int suspends = 0;
  int resumes = 0;
  int videoMode = 3;
  uint64_t keysRead = 0;

 private:
  struct Step {
    enum Trigger { kAt, kAfter, kWhenShown, kWhen } trigger;
    uint64_t timeMs = 0;
    std::string text;
    std::function<bool()> condition;
    KeyCode key = 0;
    std::function<void()> action;  // instead of a key
  };
  bool Due(const Step& step) const;
  // Runs due action steps; true when a key step is due at the head.
  bool Advance();
  VirtualClock& clock_;
  std::deque<Step> script_;
  uint64_t lastStepMs_ = 0;
};

// True when any row of the video memory contains `text`.
bool ScreenShows(const std::string& text);
// Row `row` (1-based) of the video memory as text.
std::string ScreenRow(int row);
// The whole screen, rows joined by newlines (for failure messages).
std::string ScreenText();

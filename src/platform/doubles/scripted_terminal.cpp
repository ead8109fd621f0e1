/*
 * Feeds the program keys from a queue of steps and gives tests text views of the video memory.
 * Only the front step is ever examined, so a later step cannot overtake one still waiting. Advance
 * runs the action steps that are due and stops at a due key, which KeyReady reports and ReadKey
 * removes. The clock drives the same queue through NextEventMs and RunUntil, so actions also run
 * while the program is not looking for keys.
 */
#include "platform/doubles/scripted_terminal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/video.h"

std::string ScreenRow(int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(VideoCell(column, row).character);
  }
  return text;
}

std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += ScreenRow(row) + "\n";
  return text;
}

bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (ScreenRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void ScriptedTerminal::PressAt(uint64_t atMs, KeyCode key) {
  script_.push_back({Step::kAt, atMs, "", nullptr, key, nullptr});
}

void ScriptedTerminal::PressAfter(uint64_t delayMs, KeyCode key) {
  script_.push_back({Step::kAfter, delayMs, "", nullptr, key, nullptr});
}

void ScriptedTerminal::PressWhenShown(const std::string& text, KeyCode key) {
  script_.push_back({Step::kWhenShown, 0, text, nullptr, key, nullptr});
}

void ScriptedTerminal::PressWhen(std::function<bool()> condition, KeyCode key) {
  script_.push_back({Step::kWhen, 0, "", std::move(condition), key, nullptr});
}

void ScriptedTerminal::DoWhen(std::function<bool()> condition, std::function<void()> action) {
  script_.push_back({Step::kWhen, 0, "", std::move(condition), 0, std::move(action)});
}

void ScriptedTerminal::TypeWhenShown(const std::string& text, const std::string& typed) {
  // Only the first character waits for the text; the others follow at 1 ms steps, even if the text
  // has left the screen by then. An empty string adds no step.
  for (size_t i = 0; i < typed.size(); ++i) {
    KeyCode key = static_cast<uint8_t>(typed[i]);
    if (i == 0) {
      PressWhenShown(text, key);
    } else {
      PressAfter(1, key);
    }
  }
}

void ScriptedTerminal::Type(const std::string& typed) {
  for (char c : typed) PressAfter(1, static_cast<uint8_t>(c));
}

bool ScriptedTerminal::Due(const Step& step) const {
  switch (step.trigger) {
    case Step::kAt:
      return clock_.NowMs() >= step.timeMs;
    case Step::kAfter:
      // Counted from when the previous step was really taken, not from when it fell due: a key
      // read late pushes back those after it.
      return clock_.NowMs() >= lastStepMs_ + step.timeMs;
    case Step::kWhenShown:
      return ScreenShows(step.text);
    case Step::kWhen:
      return step.condition();
  }
  return false;
}

bool ScriptedTerminal::Advance() {
  while (!script_.empty() && Due(script_.front())) {
    if (!script_.front().action) return true;
    // The step is taken off the queue before its action runs, so the action may add steps or move
    // the clock without being started a second time.
    std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    lastStepMs_ = clock_.NowMs();
    action();
  }
  return false;
}

bool ScriptedTerminal::KeyReady() {
  return Advance();
}

KeyCode ScriptedTerminal::ReadKey() {
  while (!Advance()) {
    // The callback gets a chance to add steps; the script is checked again afterwards, since an
    // empty one would leave this loop waiting forever.
    if (script_.empty() && onStarved) onStarved();
    if (script_.empty()) {
      std::fprintf(stderr, "ScriptedTerminal: the program waits for a key the script lacks\n%s",
                   ScreenText().c_str());
      std::abort();
    }
    // Steps waiting for a text or a condition have no event time, so they are looked at again at
    // least every 10 ms; timed steps end the wait sooner.
    clock_.IdleWait(10);
  }
  KeyCode key = script_.front().key;
  script_.pop_front();
  lastStepMs_ = clock_.NowMs();
  ++keysRead;
  return key;
}

uint64_t ScriptedTerminal::NextEventMs() {
  if (script_.empty()) return kNever;
  const Step& step = script_.front();
  uint64_t due = kNever;
  if (step.trigger == Step::kAt) due = step.timeMs;
  if (step.trigger == Step::kAfter) due = lastStepMs_ + step.timeMs;
  // A key that is due waits for the program to read it: no event of its own any more.
  return due > clock_.NowMs() || step.action ? due : kNever;
}

void ScriptedTerminal::RunUntil(uint64_t) {
  // Actions do not wait for the program; keys wait until the program looks for them.
  if (!script_.empty() && script_.front().action) Advance();
}

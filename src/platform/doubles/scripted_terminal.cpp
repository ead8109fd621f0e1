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

bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (ScreenRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void ScriptedTerminal::PressAt(uint64_t atMs, KeyCode key) {
  script_.push_back({Step::kAt, atMs, "", key});
}

void ScriptedTerminal::PressWhenShown(const std::string& text, KeyCode key) {
  script_.push_back({Step::kWhenShown, 0, text, key});
}

void ScriptedTerminal::TypeWhenShown(const std::string& text, const std::string& typed) {
  for (size_t i = 0; i < typed.size(); ++i) {
    if (i == 0) {
      PressWhenShown(text, static_cast<uint8_t>(typed[i]));
    } else {
      PressAfter(1, static_cast<uint8_t>(typed[i]));
    }
  }
}

void ScriptedTerminal::PressAfter(uint64_t delayMs, KeyCode key) {
  script_.push_back({Step::kAfter, delayMs, "", key});
}

void ScriptedTerminal::Type(const std::string& typed) {
  for (char c : typed) PressAfter(1, static_cast<uint8_t>(c));
}

bool ScriptedTerminal::HeadReady() {
  if (script_.empty()) return false;
  const Step& step = script_.front();
  switch (step.kind) {
    case Step::kAt:
      return clock_.NowMs() >= step.timeMs;
    case Step::kAfter:
      return clock_.NowMs() >= lastReadMs_ + step.timeMs;
    case Step::kWhenShown:
      return ScreenShows(step.text);
  }
  return false;
}

bool ScriptedTerminal::KeyReady() { return HeadReady(); }

KeyCode ScriptedTerminal::ReadKey() {
  while (!HeadReady()) {
    if (script_.empty() && onStarved) onStarved();
    if (script_.empty()) {
      std::fprintf(stderr, "ScriptedTerminal: the program waits for a key the script lacks\n");
      std::abort();
    }
    clock_.IdleWait(10);
  }
  KeyCode key = script_.front().key;
  script_.pop_front();
  lastReadMs_ = clock_.NowMs();
  ++keysRead;
  return key;
}

uint64_t ScriptedTerminal::NextEventMs() {
  if (script_.empty()) return kNever;
  const Step& step = script_.front();
  if (step.kind == Step::kAt) return step.timeMs;
  if (step.kind == Step::kAfter) return lastReadMs_ + step.timeMs;
  return kNever;
}

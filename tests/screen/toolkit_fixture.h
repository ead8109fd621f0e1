// The platform fixture with the console and the screen toolkit at their start state, and a few
// helpers to look at cells.
#pragma once

#include <string>

#include "platform/video.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "support/platform_fixture.h"

// The scripted terminal goes on reporting a timed key's moment as its next event after that
// moment has come, and the virtual clock then runs the same moment again and again. This one
// reports it only while it lies ahead.
class TimedKeyboard : public ScriptedTerminal {
 public:
  explicit TimedKeyboard(VirtualClock& clock) : ScriptedTerminal(clock), clock_(clock) {}
  uint64_t NextEventMs() override {
    uint64_t next = ScriptedTerminal::NextEventMs();
    return next <= clock_.NowMs() ? kNever : next;
  }

 private:
  VirtualClock& clock_;
};

class ToolkitFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    clock.RemoveActor(&terminal);
    clock.AddActor(&keyboard);
    gPlatform.terminal = &keyboard;
    InitConsole();
    ResetScreenToolkit();
  }

  TimedKeyboard keyboard{clock};  // the terminal of these tests
};

// Columns `from`..`to` (1-based, inclusive) of a screen row as text.
inline std::string RowText(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    text += static_cast<char>(VideoCell(column, row).character);
  }
  return text;
}

// Every cell different from its neighbours in character and attribute, so a cell put back in
// the wrong place shows.
inline void FillScreenPattern() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      VideoCell(column, row) =
          ScreenCell{static_cast<uint8_t>('!' + (row * 7 + column) % 90),
                     static_cast<TextAttribute>((row * 13 + column * 3) & 0x7F)};
    }
  }
}

// The screen and the console's window, cursor and attribute, compared as a whole.
struct ScreenState {
  VideoMemory video;
  ConsoleWindow console;
};

inline ScreenState CaptureScreen() {
  return ScreenState{gVideo, gConsole};
}

inline void ExpectSameCells(const VideoMemory& before, const VideoMemory& after) {
  int differing = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!(before.cells[row - 1][column - 1] == after.cells[row - 1][column - 1])) {
        if (++differing <= 5) {
          ADD_FAILURE() << "cell (" << column << ", " << row << ") changed";
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

inline void ExpectSameScreenState(const ScreenState& before) {
  ExpectSameCells(before.video, gVideo);
  EXPECT_EQ(gVideo.cursorColumn, before.video.cursorColumn);
  EXPECT_EQ(gVideo.cursorRow, before.video.cursorRow);
  EXPECT_EQ(gVideo.cursorShape, before.video.cursorShape);
  EXPECT_EQ(gConsole.left, before.console.left);
  EXPECT_EQ(gConsole.top, before.console.top);
  EXPECT_EQ(gConsole.right, before.console.right);
  EXPECT_EQ(gConsole.bottom, before.console.bottom);
  EXPECT_EQ(gConsole.cursorColumn, before.console.cursorColumn);
  EXPECT_EQ(gConsole.cursorRow, before.console.cursorRow);
  EXPECT_EQ(gConsole.attribute, before.console.attribute);
}

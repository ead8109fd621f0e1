// The stack of framed windows. Each record keeps the caller's window state, the title and its
// two attributes, the rectangle the frame stands on, and the cells that rectangle covered when
// the window opened; closing the window puts those cells, the window, the cursor and the
// attribute back. The stack owns its records; ResetWindows empties it.
#include <vector>

#include "screen/console.h"
#include "screen/windows.h"

const FrameChars kActiveFrame = {{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}};
const FrameChars kCoveredFrame = {{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}};

namespace {

struct FramedWindow {
  WindowState callerState;
  ShortString title;
  TextAttribute titleAttribute = 0;
  TextAttribute frameAttribute = 0;
  // The frame's rectangle, so the window closes over the cells it saved even when the caller
  // has moved the console window meanwhile (a status field written from inside a dialog).
  int left = 1, top = 1, right = 1, bottom = 1;
  std::vector<ScreenCell> savedCells;
};

std::vector<FramedWindow> gWindowStack;  // the top window last

// Sets the rectangle to the window's frame, keeping the cursor's screen cell: what RemoveFrame
// gives while the console window is still the window's interior.
void SetCornersToFrame(const FramedWindow& window) {
  gConsole.cursorColumn += gConsole.left - window.left;
  gConsole.cursorRow += gConsole.top - window.top;
  gConsole.left = window.left;
  gConsole.top = window.top;
  gConsole.right = window.right;
  gConsole.bottom = window.bottom;
}

}  // namespace

void ResetWindows() {
  ClearWindow();
  gWindowStack.clear();
}

int OpenWindowCount() {
  return static_cast<int>(gWindowStack.size());
}

void MarkTopWindow(bool active) {
  if (gWindowStack.empty()) return;
  const FramedWindow& top = gWindowStack.back();
  ConsoleWindow caller = gConsole;
  SetCornersToFrame(top);
  DrawFrame(top.title, active ? kActiveFrame : kCoveredFrame,
            active ? top.titleAttribute : top.frameAttribute, top.frameAttribute);
  gConsole = caller;
}

void OpenWindow(int left, int top, int right, int bottom, const ShortString& title,
                TextAttribute titleAttribute, TextAttribute frameAttribute) {
  MarkTopWindow(false);
  FramedWindow window;
  SaveWindowState(window.callerState);
  window.title = title.substr(0, kMaxWindowTitle);
  window.titleAttribute = titleAttribute;
  window.frameAttribute = frameAttribute;
  SetConsoleWindow(left, top, right, bottom);
  window.left = gConsole.left;
  window.top = gConsole.top;
  window.right = gConsole.right;
  window.bottom = gConsole.bottom;
  ReadWindowCells(window.savedCells);
  DrawFrame(window.title, kActiveFrame, titleAttribute, frameAttribute);
  gWindowStack.push_back(std::move(window));
}

void CloseWindow() {
  if (gWindowStack.empty()) return;
  FramedWindow& top = gWindowStack.back();
  SetCornersToFrame(top);
  WriteWindowCells(top.savedCells);
  RestoreWindowState(top.callerState);
  gWindowStack.pop_back();
  MarkTopWindow(true);
}

void OpenColourWindow(int left, int top, int rightPlusOne, int bottomPlusOne,
                      const ShortString& title, int colour, bool mono) {
  if (mono) colour = 0;
  OpenWindow(left, top, rightPlusOne - 1, bottomPlusOne - 1, title,
             static_cast<TextAttribute>(0x70 + colour),
             static_cast<TextAttribute>(colour * 16 + 7));
  gConsole.attribute = 0x07;
  ClearWindow();
}

namespace {
void OpenDialogWindow(int left, int top, int rightPlusOne, int bottomPlusOne,
                      const ShortString& name) {
  OpenColourWindow(left, top, rightPlusOne, bottomPlusOne, " Mode: " + name + " ", 1, gMonoDisplay);
  SelectColour(0x70, 0x1F);
  ClearWindow();
  GotoXY(2, 2);
}
}  // namespace

void OpenModeWindow(const ShortString& name) {
  OpenDialogWindow(5, 7, 75, 12, name);
}
void OpenLargeModeWindow(const ShortString& name) {
  OpenDialogWindow(10, 5, 70, 20, name);
}
void CloseModeWindow() {
  CloseWindow();
}

// Display flags and the single save slots. `gMonoAdapter` and `gMonoDisplay` are set by
// DetectDisplay at start-up; the slots (attribute, cursor position, cursor shape) hold one
// value each and every save overwrites the last one, so nested saves lose the outer value.
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"

bool gMonoAdapter = false;
bool gMonoDisplay = false;

namespace {

constexpr int kMonochromeTextMode = 7;

TextAttribute gSavedAttribute = 0x07;
uint8_t gSavedCursorColumn = 1;
uint8_t gSavedCursorRow = 1;
uint16_t gSavedCursorShape = kCursorNormal;

}  // namespace

void ResetDisplayState() {
  gMonoAdapter = false;
  gMonoDisplay = false;
  gSavedAttribute = 0x07;
  gSavedCursorColumn = 1;
  gSavedCursorRow = 1;
  gSavedCursorShape = kCursorNormal;
}

void DetectDisplay(bool forceMono) {
  gMonoAdapter = gPlatform.terminal->VideoMode() == kMonochromeTextMode;
  gMonoDisplay = gMonoAdapter || forceMono;
}

void SelectColour(TextAttribute mono, TextAttribute colour) {
  gConsole.attribute = gMonoDisplay ? mono : colour;
}

void SaveAttribute() {
  gSavedAttribute = gConsole.attribute;
}
void RestoreAttribute() {
  gConsole.attribute = gSavedAttribute;
}

void WriteHighlighted(const ShortString& text) {
  SaveAttribute();
  gConsole.attribute = 0x0F;
  WriteLine(text);
  RestoreAttribute();
}

void SaveCursorPosition() {
  gSavedCursorColumn = static_cast<uint8_t>(WhereX());
  gSavedCursorRow = static_cast<uint8_t>(WhereY());
}

void RestoreCursorPosition() {
  GotoXY(gSavedCursorColumn, gSavedCursorRow);
}

uint16_t GetCursorShape() {
  return gVideo.cursorShape;
}
void SetCursorShape(uint16_t shape) {
  gVideo.cursorShape = shape;
}

void HideCursor() {
  gSavedCursorShape = GetCursorShape();
  SetCursorShape(kCursorOff);
}

void ShowCursor() {
  SetCursorShape(gSavedCursorShape);
}

void ResetScreenToolkit() {
  ResetDisplayState();
  ResetSavedScreens();
  ResetWindows();
}

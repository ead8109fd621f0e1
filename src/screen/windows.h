// Positioned writes, status fields, colours with the monochrome fallback, the single save slots
// (attribute, cursor position, cursor shape), saved whole screens, boxes, and the stack of
// framed, titled windows that keep the cells they cover and put them back when they close.
// Framed windows and saved screens copy cells of the video memory directly; everything else
// goes through the console layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video.h"
#include "screen/text.h"

// Display flags, false until DetectDisplay runs.
extern bool gMonoAdapter;  // the terminal has no colours (the monochrome adapter)
extern bool gMonoDisplay;  // monochrome attributes are used: gMonoAdapter or forced by "/BW"

void DetectDisplay(bool forceMono);

// Moves the cursor to (column, row) of the console window and writes `text` there, when
// column is 1..80 and row 1..25; otherwise nothing.
void WriteAt(int column, int row, const ShortString& text);
// Writes a status-line field: full-screen window, `attribute`, text at (column, row), then the
// window columns 1..80 and rows windowTop..windowBottom, with the attribute and the cursor
// position restored from the save slots.
void ShowStatusField(int column, int row, int windowTop, int windowBottom, const ShortString& text,
                     TextAttribute attribute);
void SelectColour(TextAttribute mono, TextAttribute colour);

void SaveAttribute();
void RestoreAttribute();
void SaveCursorPosition();
void RestoreCursorPosition();
uint16_t GetCursorShape();
void SetCursorShape(uint16_t shape);
void HideCursor();
void ShowCursor();

void PushScreen();
void PopScreen();

// Single-line box in the current attribute at window-relative positions, through the console
// layer; the interior is cleared.
void DrawBox(int left, int top, int right, int bottom);

// Window state as a framed window keeps it.
struct WindowState {
  uint16_t topLeft = 0;      // (row - 1) << 8 | (column - 1)
  uint16_t bottomRight = 0;  // same form
  uint8_t cursorColumn = 1;  // relative to the window
  uint8_t cursorRow = 1;
  TextAttribute attribute = 0x07;
};

// Frame characters: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
struct FrameChars {
  uint8_t chars[8];
};
extern const FrameChars kActiveFrame;
extern const FrameChars kCoveredFrame;

void ResetWindows();
void OpenWindow(int left, int top, int right, int bottom, const ShortString& title,
                TextAttribute titleAttribute, TextAttribute frameAttribute);
void CloseWindow();
void MarkTopWindow(bool active);
int OpenWindowCount();
void OpenColourWindow(int left, int top, int rightPlusOne, int bottomPlusOne,
                      const ShortString& title, int colour, bool mono);
void OpenModeWindow(const ShortString& name);
void OpenLargeModeWindow(const ShortString& name);
void CloseModeWindow();

// Cell routines: positions relative to the console window, cells written directly, no cursor
// movement, no scrolling, clipped at the window's right and bottom edges.
void SaveWindowState(WindowState& state);
void RestoreWindowState(const WindowState& state);
void PutText(int column, int row, const ShortString& text, TextAttribute attribute);
void PutRepeated(int column, int row, int count, uint8_t character, TextAttribute attribute);
void ReadWindowCells(std::vector<ScreenCell>& cells);
void WriteWindowCells(const std::vector<ScreenCell>& cells);
uint16_t WindowCellBytes();
void DrawFrame(const ShortString& title, const FrameChars& frame, TextAttribute titleAttribute,
               TextAttribute frameAttribute);
void RemoveFrame();

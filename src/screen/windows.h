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

// Start state of the toolkit, for a program started afresh: display flags false, the save
// slots at their first values, no saved screen (ResetDisplayState, ResetSavedScreens), and
// ResetWindows.
void ResetScreenToolkit();
void ResetDisplayState();
void ResetSavedScreens();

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
// `text` and a line end at the cursor in bright white (0x0F), the attribute kept.
void WriteHighlighted(const ShortString& text);
void SaveCursorPosition();
void RestoreCursorPosition();
uint16_t GetCursorShape();
void SetCursorShape(uint16_t shape);
void HideCursor();
void ShowCursor();

// The stack of whole-screen copies.
void PushScreen();
void PopScreen();  // nothing when the stack is empty; cursor, window and attribute untouched
int SavedScreenCount();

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

constexpr size_t kMaxWindowTitle = 63;

// Clears the console window and empties the window stack.
void ResetWindows();
// Frame on (left, top)-(right, bottom) in screen positions, the title centred on its top edge
// (cut to 63 characters, and to the inner width); the console window becomes the interior and
// the cursor stays on the frame's top-left cell.
void OpenWindow(int left, int top, int right, int bottom, const ShortString& title,
                TextAttribute titleAttribute, TextAttribute frameAttribute);
// Puts back the cells, the window, the cursor and the attribute that were there when the top
// window opened; nothing when no window is open.
void CloseWindow();
void MarkTopWindow(bool active);
int OpenWindowCount();
// Title on light grey in `colour`, frame light grey on `colour` (colour 0 when `mono`); the
// interior cleared in 0x07. The right and bottom arguments are one past the frame.
void OpenColourWindow(int left, int top, int rightPlusOne, int bottomPlusOne,
                      const ShortString& title, int colour, bool mono);
// The dialog windows: title " Mode: " + name + " "; frame on columns 5..74, rows 7..11 (the
// large one 10..69, 5..19); interior cleared white on blue (0x70 in monochrome), cursor at
// interior (2, 2).
void OpenModeWindow(const ShortString& name);
void OpenLargeModeWindow(const ShortString& name);
void CloseModeWindow();

// Cell routines: positions relative to the console window, cells written directly, no cursor
// movement, no scrolling, clipped at the window's right and bottom edges; a position outside
// the window writes nothing.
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

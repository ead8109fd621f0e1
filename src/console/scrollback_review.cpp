// gReview exists while ReviewScrollback runs: the window it draws into and the line shown in
// its first row. The page is drawn straight into the screen cells; the console layer is only
// used by the save dialog.
#include <algorithm>

#include "console/scrollback.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "shell/dos.h"
#include "store/station_files.h"
#include "store/transfer_files.h"

ScrollbackReview gReview;

namespace {

constexpr size_t kFileNameMax = 80;
constexpr uint32_t kFailureShowMs = 1500;

// The window height less one.
int PageStep() {
  return gReview.bottom - gReview.top;
}

void Show(int requestedTop) {
  gReview.requestedTop = std::max(requestedTop, 1);
  RedrawReview();
}

void ShowEnd() {
  Show(gScrollback.available - PageStep());
}

void ShowNextLine() {
  int requested = gReview.topLine + 1;
  // Kept when the window already shows the last line.
  if (gScrollback.available - requested < PageStep()) requested = gReview.topLine;
  Show(requested);
}

void ShowNextPage() {
  int requested = gReview.topLine + PageStep();
  if (requested + PageStep() >= gScrollback.available) {
    requested = gScrollback.available - PageStep();
  }
  Show(requested);
}

// The listing never replaces a file of the station's own; another file of that name is
// replaced only when the operator says so.
bool MayWriteListing(const ShortString& name) {
  if (IsStationFile(name)) {
    WriteAt(2, 3, "*** " + name + " is a station file: not written ***");
    Delay(kFailureShowMs);
    return false;
  }
  if (!FileExists(name)) return true;
  WriteAt(2, 3, name + " exists. Replace it? (Y/N): ");
  ShowCursor();
  KeyCode answer = GetKey();
  HideCursor();
  return answer == 'Y' || answer == 'y';
}

void SaveScreenDialog() {
  ShowCursor();
  OpenModeWindow(" Save Screen mode ");
  WriteAt(2, 2, "Enter Filename (CR to quit): ");
  ShortString name = RemoveSpaces(ReadLine(kFileNameMax));
  HideCursor();
  if (!name.empty() && MayWriteListing(name) && !SaveScrollback(name)) {
    WriteAt(2, 3, "*** " + name + " not written ***");
    ClearToEndOfLine();
    Delay(kFailureShowMs);
  }
  CloseModeWindow();
}

}  // namespace

void RedrawReview() {
  gReview.topLine = gReview.requestedTop;
  int slot = ScrollbackSlot(gReview.topLine);
  for (int row = gReview.top; row <= gReview.bottom; ++row) {
    const ScreenCell* cells = gScrollback.ring[slot];
    for (int column = gReview.left; column <= gReview.right; ++column) {
      ScreenCell cell = cells[column - gReview.left + 1];
      if (cell.character == kScrollbackLineEnd) cell.character = ' ';
      VideoCell(column, row) = cell;
    }
    slot = slot % kScrollbackSlots + 1;
  }
}

void ReviewScrollback() {
  gReview.left = gConsole.left;
  gReview.top = gConsole.top;
  gReview.right = std::min(gConsole.right, gConsole.left + kScrollbackCells - 1);
  gReview.bottom = gConsole.bottom;
  gReview.topLine = 1;
  gReview.requestedTop = 1;
  ShowEnd();
  for (;;) {
    KeyCode key = GetKey();
    switch (key) {
      case keys::kHome:
        Show(1);
        break;
      case keys::kUp:
        if (gReview.topLine > 1) Show(gReview.topLine - 1);
        break;
      case keys::kPageUp:
        Show(gReview.topLine - PageStep());
        break;
      case keys::kEnd:
        ShowEnd();
        break;
      case keys::kDown:
        ShowNextLine();
        break;
      case keys::kPageDown:
        ShowNextPage();
        break;
      case 'W':
      case 'w':
        SaveScreenDialog();
        break;
      case keys::kEscape:
        return;
      default:
        break;
    }
  }
}

bool SaveScrollback(const std::string& fileName) {
  TextFile file;
  if (RewriteText(file, fileName) != kFileOk) return false;
  for (int line = 1; line <= gScrollback.available; ++line) {
    const ScreenCell* cells = gScrollback.ring[ScrollbackSlot(line)];
    ShortString text;
    for (int cell = 1; cell <= kScrollbackCells; ++cell) {
      if (cells[cell].character == kScrollbackLineEnd) break;
      text += static_cast<char>(cells[cell].character);
    }
    (void)WriteTextLine(file, text);
  }
  return CloseText(file) == kFileOk;
}

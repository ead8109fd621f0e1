// The main screen's fixed parts. `gKeyBarText` is the key bar that row 25 shows: DrawMainScreen
// sets it for kinds 1 and 2 and draws it again on every redraw.
#include "console/main_screen.h"

#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/settings.h"

ShortString gKeyBarText;

namespace {

// The space after each \xB3 also ends the hex escape: written as "\xB3F1", the F and 1 would be
// read as more hex digits.
const ShortString kMainBar =
    " AltH-Help \xB3 AltX-Exit \xB3 F1-Directory \xB3 F2-Download \xB3 F3-Upload \xB3 F5-Review";
const ShortString kReviewBar =
    "    PgUp/PgDn:Pages   \x18/\x19:Scrolls  Home:Top   End:Bottom   W:Write  ESC:Exit";
const ShortString kListingHeaderText =
    "Msg#   Size    To     From         Time/Date       Title                 Read";

constexpr TextAttribute kSeparatorAttribute = 0x0F;
constexpr TextAttribute kProgramFieldAttribute = 0x0E;
constexpr TextAttribute kBarAttribute = 0x70;
// Same background as kBarAttribute, the high digit 7, so a key name differs from the bar in text
// colour alone.
constexpr TextAttribute kKeyNameAttribute = 0x74;
constexpr uint8_t kSeparatorChar = 0xC4;

struct KeyName {
  int column;
  const char* name;
};
// Columns count from 1 within kMainBar: " AltH-Help " fills 1 to 11, the bar sign is at 12 and a
// space at 13, so AltX starts at 14. A change to the text must be matched here.
constexpr KeyName kMainBarKeyNames[] = {
    {2, "AltH"}, {14, "AltX"}, {26, "F1"}, {41, "F2"}, {55, "F3"}, {67, "F5"},
};

}  // namespace

void ResetMainScreen() {
  gKeyBarText.clear();
}

void DrawMainScreen(int kind, bool drawStatusLine) {
  // Rows 23 to 25 lie outside the terminal area, so drawing them needs the full screen as window.
  SetConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  if (drawStatusLine) {
    gConsole.attribute = kSeparatorAttribute;
    GotoXY(1, kSeparatorRow);
    WriteString(ShortString(kScreenColumns, static_cast<char>(kSeparatorChar)));
    gConsole.attribute = kAttributeSatellite;
    // The label is 15 characters long, so the callsign starts at column 16, where
    // ShowSatelliteField later overwrites it.
    WriteAt(kSatelliteFieldColumn, kStatusRow, kSatelliteLabel + gSettings.satelliteCallsign);
    gConsole.attribute = kAttributeMode;
    WriteAt(kModeFieldColumn, kStatusRow, gSession.terminalMode ? kModeTerminal : kModeServer);
    gConsole.attribute = kProgramFieldAttribute;
    WriteAt(kProgramFieldColumn, kStatusRow, kProgramName);
  }
  if (kind == kListingHeader) {
    SaveAttribute();
    gConsole.attribute = kBarAttribute;
    WriteAt(1, 1, kListingHeaderText);
    // Carries the bar's colour on to the right edge, past the end of the text.
    ClearToEndOfLine();
    SetConsoleWindow(1, 2, kScreenColumns, kTerminalBottom);
    // Restored before ClearWindow, so the listing area is cleared with the earlier attribute and
    // not the bar's.
    RestoreAttribute();
    ClearWindow();
    // Leaves before the key bar is touched, so the review bar stays on row 25 under the listing.
    return;
  }
  // Any other kind that gets here draws the stored text again, which is empty after
  // ResetMainScreen.
  if (kind == kMainKeyBar) gKeyBarText = kMainBar;
  if (kind == kReviewKeyBar) gKeyBarText = kReviewBar;
  gConsole.attribute = kBarAttribute;
  WriteAt(1, kKeyBarRow, gKeyBarText);
  ClearToEndOfLine();
  if (kind == kMainKeyBar) {
    gConsole.attribute = kKeyNameAttribute;
    // Writes the names a second time over the bar just drawn, so this must follow it.
    for (const KeyName& key : kMainBarKeyNames) WriteAt(key.column, kKeyBarRow, key.name);
  }
  SetConsoleWindow(1, kTerminalTop, kScreenColumns, kTerminalBottom);
  gConsole.attribute = kAttributeTerminal;
}

// Does not pad: text shorter than what is on the screen leaves the old tail, so callers pass
// padded strings where that matters.
void ShowStatusLineField(int column, const ShortString& text, TextAttribute attribute) {
  ShowStatusField(column, kStatusRow, kTerminalTop, kTerminalBottom, text, attribute);
}

void ShowLinkField(const ShortString& text, TextAttribute attribute) {
  ShowStatusLineField(kLinkFieldColumn, text, attribute);
}

// The three mode texts are all 14 characters long, so each covers the one before.
void ShowModeField(const ShortString& text) {
  ShowStatusLineField(kModeFieldColumn, text, kAttributeMode);
}

void ShowPrinterField(bool on) {
  ShowStatusLineField(kPrinterFieldColumn, on ? kPrinterOn : kPrinterOff, kAttributePrinter);
}

void ShowSatelliteField(const ShortString& text) {
  ShowStatusLineField(kCallsignFieldColumn, text, kAttributeSatellite);
}

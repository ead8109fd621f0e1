// The start and exit screens. All their words are stored scrambled; the logo is stored as the
// block graphics it shows.
#include "shell/splash.h"

#include <array>

#include "platform/video.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/scrambled_text.h"

namespace {

// ShowSplashScreen uses columns fixed for these lengths: the title's 13 characters from column 34
// end at column 46, around the middle of the 80-column box. A text of another length needs a new
// column there.
constexpr auto kSplashTitle = ScrambleText("O R B L I N K");
constexpr auto kSplashVersion = ScrambleText("- v1.0 -");
constexpr auto kSplashPurpose = ScrambleText("Store-and-forward satellites");
constexpr auto kSplashCopyright =
    ScrambleText("Copyright (c) the ORBLINK authors - free, MIT licence");
constexpr auto kSplashWarranty = ScrambleText("Without any warranty");
constexpr auto kSplashPrompt = ScrambleText("Press any key to continue");
constexpr auto kSplashLong1 =
    ScrambleText("Ground station for PACSAT file servers, through your own TNC");
constexpr auto kSplashLong2 =
    ScrambleText("Directories, downloads and uploads over FTL0, pass after pass");

constexpr auto kExitThanks = ScrambleText("Thank you for using ORBLINK v1.0");
constexpr auto kExitStation = ScrambleText("The station is closed down. 73 and good DX");
constexpr auto kExitWish = ScrambleText("Good passes to you");

constexpr uint8_t kFullBlock = 0xDB;

// Drawn with '#' for a full block; the compiler turns it into the PC's block character.
consteval std::array<uint8_t, kLogoWidth> LogoRow(const char (&drawing)[kLogoWidth + 1]) {
  // The parameter's array size counts the literal's closing zero, so a drawing that is not exactly
  // 75 characters wide does not compile.
  std::array<uint8_t, kLogoWidth> row{};
  for (int i = 0; i < kLogoWidth; ++i) row[i] = drawing[i] == '#' ? kFullBlock : ' ';
  return row;
}

constexpr std::array<uint8_t, kLogoWidth> kLogo[kLogoLines] = {
    LogoRow(" #######   ########   ########   ##         #########  ###    ##  ##    ## "),
    LogoRow("##     ##  ##     ##  ##     ##  ##            ###     ####   ##  ##   ##  "),
    LogoRow("##     ##  ########   ########   ##            ###     ## ##  ##  ######   "),
    LogoRow("##     ##  ##   ##    ##     ##  ##            ###     ##  ## ##  ##   ##  "),
    LogoRow("##     ##  ##    ##   ##     ##  ##            ###     ##   ####  ##    ## "),
    LogoRow(" #######   ##     ##  ########   #########  #########  ##    ###  ##     ##"),
};

constexpr int kSplashWaitPasses = 10000;

void WriteScrambledAt(int column, int row, const ShortString& scrambled) {
  WriteAt(column, row, UnscrambleText(scrambled));
}

}  // namespace

ShortString UnscrambleText(const ShortString& scrambled) {
  ShortString text = scrambled;
  // The unsigned cast matters where char is signed: 'O' (0x4F) is stored as 0x9E, and shifting
  // that as a negative number would give 0xCF instead of 0x4F.
  for (char& c : text) c = static_cast<char>(static_cast<uint8_t>(c) >> 1);
  return text;
}

ShortString SplashLongText1() {
  return ScrambledString(kSplashLong1);
}
ShortString SplashLongText2() {
  return ScrambledString(kSplashLong2);
}

// Numbers run down the screen from row 2 to row 23. The two long texts are not among them, as the
// caller hands those to ShowSplashScreen.
ShortString ScrambledSplashText(int number) {
  switch (number) {
    case 1:
      return ScrambledString(kSplashTitle);
    case 2:
      return ScrambledString(kSplashVersion);
    case 3:
      return ScrambledString(kSplashPurpose);
    case 4:
      return ScrambledString(kSplashCopyright);
    case 5:
      return ScrambledString(kSplashWarranty);
    case 6:
      return ScrambledString(kSplashPrompt);
    default:
      return "";
  }
}

ShortString ScrambledExitText(int number) {
  switch (number) {
    case 1:
      return ScrambledString(kExitThanks);
    case 2:
      return ScrambledString(kExitStation);
    case 3:
      return ScrambledString(kExitWish);
    default:
      return "";
  }
}

ShortString LogoLine(int index) {
  if (index < 0 || index >= kLogoLines) return "";
  // A row has no closing zero, so its length must be given; without it the string would read on
  // past the row.
  return ShortString(reinterpret_cast<const char*>(kLogo[index].data()), kLogoWidth);
}

void ShowSplashScreen(const ShortString& longText1, const ShortString& longText2) {
  SelectColour(0x70, 0x4F);
  DrawBox(1, 1, 80, 24);
  HideCursor();
  WriteScrambledAt(34, 2, ScrambledSplashText(1));
  WriteScrambledAt(37, 5, ScrambledSplashText(2));
  // The logo fills rows 8 to 13 and columns 3 to 77, just above the text on row 14. It is not
  // scrambled, so it goes straight to WriteAt.
  for (int line = 0; line < kLogoLines; ++line) WriteAt(3, 8 + line, LogoLine(line));
  WriteScrambledAt(27, 14, ScrambledSplashText(3));
  WriteScrambledAt(10, 16, longText1);
  WriteScrambledAt(15, 18, ScrambledSplashText(4));
  WriteScrambledAt(31, 19, ScrambledSplashText(5));
  WriteScrambledAt(10, 21, longText2);
  SelectColour(0x70, 0x4F);
  WriteScrambledAt(30, 23, ScrambledSplashText(6));

  // The key test comes before the delay, so a key already waiting ends the screen at once. With no
  // key the loop runs out and the start-up goes on by itself.
  for (int pass = 0; pass < kSplashWaitPasses; ++pass) {
    if (KeyPressed()) {
      // Both halves of an extended key go, so no scan code is left for the command keys.
      if (ReadChar() == 0) ReadChar();
      break;
    }
    Delay(1);
  }

  ShowCursor();
  // The attribute is set before the clear, so the blank screen takes 0x07 and not the splash
  // colours.
  gConsole.attribute = 0x07;
  ClearWindow();
}

void ShowExitScreen() {
  // The full window comes first, so that the clear reaches the whole screen whatever window was in
  // use.
  SetConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  gConsole.attribute = 0x07;
  ClearWindow();
  SelectColour(0x70, 0x4F);
  // The longest text, 42 characters from column 20, ends at column 61, inside the right edge at
  // 65.
  DrawBox(16, 10, 65, 16);
  WriteScrambledAt(26, 12, ScrambledExitText(1));
  WriteScrambledAt(20, 13, ScrambledExitText(2));
  WriteScrambledAt(32, 14, ScrambledExitText(3));
  GotoXY(1, 24);
}

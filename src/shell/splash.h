// The start screen (logo and texts, until a key or about ten seconds) and the exit box. Their
// texts are kept scrambled (shell/scrambled_text.h) and unscrambled only to be shown.
#pragma once

#include "screen/text.h"

// Every character code shifted right by one bit; the length stays.
ShortString UnscrambleText(const ShortString& scrambled);

// The two long texts of the start screen (rows 16 and 21), scrambled, for the start-up to pass
// to ShowSplashScreen.
ShortString SplashLongText1();
ShortString SplashLongText2();

// Draws the start screen with the two scrambled long texts and waits up to 10000 passes of
// 1 ms for a key, which is read whole (both halves of an extended key) and dropped; then
// clears the screen in 0x07 with the cursor shown again.
void ShowSplashScreen(const ShortString& longText1, const ShortString& longText2);
// Clears the whole screen and draws the closing box; the cursor ends on row 24.
void ShowExitScreen();

// The start screen's own texts (1..6) and the exit box's (1..3), scrambled; empty outside.
constexpr int kSplashTextCount = 6;
constexpr int kExitTextCount = 3;
ShortString ScrambledSplashText(int number);
ShortString ScrambledExitText(int number);

// The logo: six lines of 75 block-graphics characters.
constexpr int kLogoLines = 6;
constexpr int kLogoWidth = 75;
ShortString LogoLine(int index);  // 0..5

// Key codes and the two key routines.
#pragma once

#include "platform/terminal.h"

namespace keys {
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEscape = 27;
constexpr KeyCode kAltR = 275;
constexpr KeyCode kAltT = 276;
constexpr KeyCode kAltD = 288;
constexpr KeyCode kAltH = 291;
constexpr KeyCode kAltX = 301;
constexpr KeyCode kAltB = 304;
constexpr KeyCode kF1 = 315;
constexpr KeyCode kF2 = 316;
constexpr KeyCode kF3 = 317;
constexpr KeyCode kF4 = 318;
constexpr KeyCode kF5 = 319;
constexpr KeyCode kF6 = 320;
constexpr KeyCode kF7 = 321;
constexpr KeyCode kF8 = 322;
constexpr KeyCode kF9 = 323;
constexpr KeyCode kF10 = 324;
constexpr KeyCode kHome = 327;
constexpr KeyCode kUp = 328;
constexpr KeyCode kPageUp = 329;
constexpr KeyCode kLeft = 331;
constexpr KeyCode kRight = 333;
constexpr KeyCode kEnd = 335;
constexpr KeyCode kDown = 336;
constexpr KeyCode kPageDown = 337;
constexpr KeyCode kExtended = 256;  // 256 + scan code
}  // namespace keys

// One key as a KeyCode, waiting for it; an extended key is read whole.
KeyCode GetKey();
// Waits for a key and consumes it whole.
void WaitAnyKey();

// The scroll-back of the last 300 listing lines, its review and the save-screen dialog.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

constexpr int kScrollbackSlots = 300;
constexpr int kScrollbackCells = 81;  // 80 characters and the CR that ends the line
constexpr uint8_t kScrollbackLineEnd = 13;

struct ScrollbackBuffer {
  ScreenCell building[kScrollbackCells + 1];                    // cells 1 to 81
  int column = 1;                                               // 1 to 82
  ScreenCell ring[kScrollbackSlots + 1][kScrollbackCells + 1];  // slots 1 to 300, cells 1 to 81
  int nextSlot = 1;
  int available = 0;
  int oldestSlot = 1;
};

// The review of the buffer: its window (the console window when it started) and top lines.
struct ScrollbackReview {
  int left = 1, top = 2, right = 80, bottom = 22;
  int topLine = 1;
  int requestedTop = 1;
};

extern ScrollbackBuffer gScrollback;
extern ScrollbackReview gReview;

void InitScrollback();
void ClearScrollback();
void AppendScrollbackChar(uint8_t character, uint8_t attribute);
// Moves the ring on as if `count` lines of at most 80 characters had been added, without
// storing them; only for lines that at least 300 lines added after them will overwrite, and
// only while no line is being built (a cleared buffer). The buffer then ends exactly as if they
// had been added.
void SkipScrollbackLines(int count);
// The slot of logical line `line` (1 = oldest).
int ScrollbackSlot(int line);
// The review loop over the buffer; returns on ESC.
void ReviewScrollback();
// Draws the logical lines from the requested top line into the review window.
void RedrawReview();
// Writes every available line to a text file, CR LF after each; false when it could not be
// written (an older file of that name then stays as it was).
[[nodiscard]] bool SaveScrollback(const std::string& fileName);

// gScrollback holds the last 300 listing lines with their colours, one 81-cell slot each, and
// the line being built. ShowListingLine adds to it one character at a time; only a review of
// the directory clears it.
#include "console/scrollback.h"

#include <algorithm>

// Turns a stream of characters into fixed-width lines kept in a ring. Characters collect in the
// building line until a CR or an 81st character completes it; the line is then copied to the next
// slot and the ring indices move on. Readers pass a logical line number through ScrollbackSlot to
// find its slot.
ScrollbackBuffer gScrollback;

namespace {

constexpr ScreenCell kZeroCell{0, 0x00};
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;

void ZeroCells(ScreenCell* cells) {
  std::fill(cells, cells + kScrollbackCells + 1, kZeroCell);
}

void CompleteLine(uint8_t character, uint8_t attribute) {
  ScrollbackBuffer& buffer = gScrollback;
  buffer.building[buffer.column] = ScreenCell{kScrollbackLineEnd, attribute};
  ++buffer.column;
  ScreenCell* slot = buffer.ring[buffer.nextSlot];
  std::copy(buffer.building, buffer.building + kScrollbackCells + 1, slot);
  ZeroCells(buffer.building);
  // Blanks what follows the CR, since the review draws cells past it.
  for (int cell = buffer.column; cell <= kScrollbackCells; ++cell) {
    slot[cell] = ScreenCell{' ', 0x00};
  }
  buffer.nextSlot = buffer.nextSlot % kScrollbackSlots + 1;
  buffer.column = 1;
  // An 81st character forced this completion, so it becomes cell 1 of the next line.
  if (character != kScrollbackLineEnd) {
    // A line of more than 80 characters goes on in the next stored line.
    buffer.building[1] = ScreenCell{character, attribute};
    buffer.column = 2;
  }
  buffer.available = std::min(buffer.available + 1, kScrollbackSlots);
  // Once the ring is full, the slot to be overwritten next holds the oldest line.
  if (buffer.available == kScrollbackSlots) buffer.oldestSlot = buffer.nextSlot;
}

}  // namespace

void InitScrollback() {
  ClearScrollback();
  gReview = ScrollbackReview{};
}

void ClearScrollback() {
  ScrollbackBuffer& buffer = gScrollback;
  ZeroCells(buffer.building);
  for (int slot = 0; slot <= kScrollbackSlots; ++slot) ZeroCells(buffer.ring[slot]);
  buffer.column = 1;
  buffer.nextSlot = 1;
  buffer.oldestSlot = 1;
  buffer.available = 0;
}

void AppendScrollbackChar(uint8_t character, uint8_t attribute) {
  ScrollbackBuffer& buffer = gScrollback;
  if (character == kLineFeed) return;
  if (character == kBackspace) {
    // Stops at cell 1: a stored line can't be reopened.
    if (buffer.column > 1) --buffer.column;
    buffer.building[buffer.column] = ScreenCell{0, attribute};
    return;
  }
  // Cell 81 is reserved for the CR, so 80 characters and a CR make one line.
  if (character != kScrollbackLineEnd && buffer.column <= kScrollbackCells - 1) {
    buffer.building[buffer.column] = ScreenCell{character, attribute};
    ++buffer.column;
    return;
  }
  CompleteLine(character, attribute);
}

void SkipScrollbackLines(int count) {
  ScrollbackBuffer& buffer = gScrollback;
  if (count <= 0 || buffer.column != 1) return;
  // From a cleared buffer, 450 lines give (0 + 150) % 300 + 1 = slot 151.
  buffer.nextSlot = (buffer.nextSlot - 1 + count % kScrollbackSlots) % kScrollbackSlots + 1;
  buffer.available =
      std::min(buffer.available + std::min(count, kScrollbackSlots), kScrollbackSlots);
  if (buffer.available == kScrollbackSlots) buffer.oldestSlot = buffer.nextSlot;
}

int ScrollbackSlot(int line) {
  return (gScrollback.oldestSlot - 1 + line - 1) % kScrollbackSlots + 1;
}

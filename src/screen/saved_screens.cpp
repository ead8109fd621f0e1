// The stack of saved whole screens: each PushScreen keeps a copy of every cell, PopScreen puts
// the newest back and drops it. Used in pairs by the help page and the DOS shell.
#include <vector>

#include "screen/windows.h"

namespace {

struct SavedScreen {
  ScreenCell cells[kScreenRows][kScreenColumns];
};

std::vector<SavedScreen> gSavedScreens;

}  // namespace

void ResetSavedScreens() {
  gSavedScreens.clear();
}

int SavedScreenCount() {
  return static_cast<int>(gSavedScreens.size());
}

void PushScreen() {
  SavedScreen& saved = gSavedScreens.emplace_back();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      saved.cells[row][column] = gVideo.cells[row][column];
    }
  }
}

void PopScreen() {
  if (gSavedScreens.empty()) return;
  const SavedScreen& saved = gSavedScreens.back();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      gVideo.cells[row][column] = saved.cells[row][column];
    }
  }
  gSavedScreens.pop_back();
}

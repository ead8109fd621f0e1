// Messages that stand on the screen only for the length of a delay must be seen: the terminal
// is brought up to date before every wait, whatever was drawn just before it.
#include <gtest/gtest.h>

#include <functional>

#include "pty_station.h"

namespace {

const char kReviewKeyBar[] =
    "    PgUp/PgDn:Pages   ↑/↓:Scrolls  Home:Top   End:Bottom   W:Write  ESC:Exit";

class BriefMessageTest : public PtyStationTest {};

struct BriefMessage {
  const char* what;
  const char* key;
  const char* directoryFile;  // PACSAT.DIR's content before the key; nullptr: no such file
  const char* text;
  bool inReview;  // shown with the review's mode field and key bar
};

// F5 and Alt-R without a directory file, F5 with an empty one, F3 with nothing to upload:
// each message is on the pane while the program waits, then the main screen is back.
TEST_F(BriefMessageTest, EachMessageIsOnThePaneWhileTheProgramWaits) {
  const BriefMessage kMessages[] = {
      {"F5, no directory file", "F5", nullptr, "*** PACSAT.DIR not found ***", true},
      {"Alt-R, no directory file", "M-r", nullptr, "*** PACSAT.DIR not found ***", false},
      {"F3, nothing to upload", "F3", nullptr, "No <xxxxxx.out> files to upload.", false},
      {"F5, empty directory file", "F5", "", "WARNING: Directory Empty.", true},
  };
  StartProgram();
  ASSERT_TRUE(ReachIdleMainScreen());
  for (const BriefMessage& message : kMessages) {
    SCOPED_TRACE(message.what);
    if (message.directoryFile != nullptr) WriteStationFile("PACSAT.DIR", message.directoryFile);
    ASSERT_TRUE(pane().SendKeys({message.key}));
    EXPECT_TRUE(WaitForPane(message.text, [&](const PaneText& p) {
      if (!p.Contains(message.text)) return false;
      if (!message.inReview) return true;
      return p.At(35, 24, 14) == "MODE: REVIEW  " && p.Row(25) == kReviewKeyBar;
    }));
    ASSERT_TRUE(WaitForPane("the main screen again", [&](const PaneText& p) {
      return !p.Contains(message.text) && p.Row(24) == kStatusRow && p.Row(25) == kMainKeyBar;
    }));
  }
}

}  // namespace

// The local directory through the whole program: F5 shows it sorted in the review and W saves
// the listing; Alt-R rebuilds it keeping seven days by default, with the old file as ".BAK".
#include <gtest/gtest.h>

#include "screen/keys.h"
#include "shell/settings.h"
#include "store/directory_test_support.h"
#include "store/listing.h"
#include "support/scenario.h"

namespace {

using namespace directory_test;

constexpr int32_t kDay = 86400;

class ReviewScenario : public ScenarioFixture {
 protected:
  // The link field is compared whole, so the two blanks that pad STANDBY to nine characters must
  // be there.
  static bool Idle() { return StationIdle() && LinkField() == "STANDBY  "; }

  // Scripts one key per character, each with the prompt as its condition: "list.txt\r" becomes
  // nine presses, and the CR at the end finishes the name.
  void TypeWhenShown(const std::string& text, const std::string& typed) {
    for (char c : typed) terminal.PressWhenShown(text, static_cast<uint8_t>(c));
  }

  // Keeps the caller's order and formats with the program's own ListingLineText, so a comparison
  // checks order and selection rather than the layout of a line.
  std::string ExpectedListing(const std::vector<DirectoryEntry>& entries) {
    std::string text;
    for (const DirectoryEntry& entry : entries) text += ListingLineText(entry) + "\r\n";
    return text;
  }

  // The last four upload times are older than the rest; file 3 comes twice.
  std::vector<DirectoryEntry> Directory() {
    int32_t now = static_cast<int32_t>(kScenarioEpoch);
    return {Entry(1, now - 2 * kDay, 500), Entry(2, now - 1 * kDay, 100),
            Entry(3, now - 3 * kDay, 900), Entry(3, now, 50),
            Entry(4, now + 3600, 300),     Entry(5, now - 8 * kDay, 200),
            Entry(6, now - 30 * kDay, 700)};
  }
};

TEST_F(ReviewScenario, ReviewShowsTheSortedListingAndWriteSavesIt) {
  WriteStationFile("PACSAT.DIR", Records(Directory()));
  std::string reviewScreen;
  terminal.PressWhen(Idle, keys::kF5);
  // Scripted ahead of the W, so the copy is taken while the listing is still on the screen.
  terminal.DoWhen([] { return ScreenShows("Msg#   Size    To"); },
                  [&] { reviewScreen = ScreenText(); });
  terminal.PressWhenShown("Msg#   Size    To", 'W');
  TypeWhenShown("Enter Filename (CR to quit): ", "list.txt\r");
  terminal.PressWhen([] { return true; }, keys::kEscape);
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());

  std::vector<DirectoryEntry> d = Directory();
  // Oldest upload first: 30, 8, 3, 2 and 1 days back, then the one an hour ahead; d[3], the second
  // entry for file 3, is left out.
  std::string expected = ExpectedListing({d[6], d[5], d[2], d[0], d[1], d[4]});
  EXPECT_EQ(ReadStationFile("list.txt"), expected);
  // sizeof counts the terminating NUL, hence the 1 taken off.
  EXPECT_EQ(reviewScreen.substr(0, sizeof kListingColumnHeader - 1), kListingColumnHeader)
      << reviewScreen;
  EXPECT_NE(reviewScreen.find("MODE: REVIEW  "), std::string::npos) << reviewScreen;
  EXPECT_NE(reviewScreen.find(ListingLineText(d[6])), std::string::npos) << reviewScreen;
}

TEST_F(ReviewScenario, SortBySizeListsTheSmallestFirst) {
  station.sort = "S";
  WriteStationFile("PACSAT.DIR", Records(Directory()));
  terminal.PressWhen(Idle, keys::kF5);
  terminal.PressWhenShown("Msg#   Size    To", 'w');
  TypeWhenShown("Enter Filename (CR to quit): ", "SIZE.TXT\r");
  terminal.PressWhen([] { return true; }, keys::kEscape);
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  ASSERT_TRUE(gSettings.sortBySize);
  std::vector<DirectoryEntry> d = Directory();
  // Sizes 100, 200, 300, 500, 700, 900; the repeated entry of file 3, with size 50, would stand
  // first if it were kept.
  EXPECT_EQ(ReadStationFile("SIZE.TXT"), ExpectedListing({d[1], d[5], d[4], d[0], d[6], d[2]}));
}

TEST_F(ReviewScenario, RebuildKeepsSevenDaysByDefaultAndMakesTheBackup) {
  std::string original = Records(Directory());
  WriteStationFile("PACSAT.DIR", original);
  terminal.PressWhen(Idle, keys::kAltR);
  terminal.PressWhenShown("How many days entries do you wish to keep? [7]: ", keys::kEnter);
  terminal.PressWhenShown("<Press Any Key to continued>", 'x');
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());
  std::vector<DirectoryEntry> d = Directory();
  // The entries 8 and 30 days old fall out, and so does d[3], the second record of file 3, though
  // it lies within the seven days; the rest keep their order in the file.
  EXPECT_EQ(Entries(ReadStationFile("PACSAT.DIR")),
            (std::vector<DirectoryEntry>{d[0], d[1], d[2], d[4]}));
  EXPECT_EQ(ReadStationFile("PACSAT.BAK"), original);
  EXPECT_FALSE(StationFileExists("PACSAT.TMP"));
}

}  // namespace

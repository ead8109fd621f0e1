/*
 * Fills the scrollback buffer, then plays keys to the review and checks the top line, the page
 * shown and the files saved. AppendScrollbackChar builds a line cell by cell and a CR stores it in
 * a ring of 300; ReviewScrollback shows 21 lines from gReview.topLine in rows 2 to 22, and W
 * writes the whole buffer to a file. The review returns only on ESC, so the keys, answers and
 * probes have to be queued before it is called.
 */
#include "console/scrollback.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen/console.h"
#include "screen/keys.h"
#include "store/directory_test_support.h"
#include "support/station_fixture.h"

namespace {

using namespace directory_test;

// The closing CR puts the line into the ring; without it the text would stay in the line being
// built and no review would show it.
void AddLine(const std::string& text, uint8_t attribute = 0x0F) {
  for (char c : text) AppendScrollbackChar(static_cast<uint8_t>(c), attribute);
  AppendScrollbackChar(13, attribute);
}

std::string Numbered(int n) {
  return "line " + std::to_string(n);
}

void AddNumberedLines(int count) {
  for (int n = 1; n <= count; ++n) AddLine(Numbered(n));
}

// The characters of logical line `line` up to its CR.
std::string StoredLine(int line) {
  const ScreenCell* cells = gScrollback.ring[ScrollbackSlot(line)];
  std::string text;
  for (int cell = 1; cell <= kScrollbackCells && cells[cell].character != 13; ++cell) {
    text += static_cast<char>(cells[cell].character);
  }
  return text;
}

class ScrollbackTest : public StationFixture {
 protected:
  void SetUp() override {
    StationFixture::SetUp();
    // The base fixture must be set up first, since the probe joins its clock and the key watch
    // then takes the place of its terminal. The watch passes keys on from that same terminal, so
    // tests still queue them there.
    clock.AddActor(&shown);
    gPlatform.terminal = &watch;
    SetConsoleWindow(1, 2, 80, 22);  // the listing header's window
  }
  void TearDown() override {
    // The clock holds a pointer to this member, so the probe leaves it before the rest is torn
    // down.
    clock.RemoveActor(&shown);
    StationFixture::TearDown();
  }

  // Presses `keys`, then ESC; returns the top line after each key (the first value is the
  // one the review starts with).
  std::vector<int> TopLinesFor(const std::vector<KeyCode>& keys) {
    std::vector<int> tops;
    // The value is taken before a key is handled, so it shows the effect of the key before it.
    // With ESC added at the end, n keys give n + 1 values.
    watch.beforeEachKey = [&] { tops.push_back(gReview.topLine); };
    for (KeyCode key : keys) Press(key);
    Press(keys::kEscape);
    ReviewScrollback();
    // The callback refers to the local `tops` and must not outlive this function.
    watch.beforeEachKey = nullptr;
    return tops;
  }

  // A key released as soon as the program looks for one.
  void Press(KeyCode key) { terminal.PressWhenShown("", key); }

  ShownProbe shown;  // texts shown during a delay
  KeyWatch watch{terminal};
};

TEST(ScrollbackBuffer, LongLinesBackspaceAndLineFeeds) {
  ClearScrollback();
  // Text past column 80 continues on a new line: 85 characters become a line of 80, closed by a CR
  // in cell 81, and a line of 5.
  AddLine(std::string(80, 'a') + "bcdef", 0x70);
  ASSERT_EQ(gScrollback.available, 2);
  EXPECT_EQ(StoredLine(1), std::string(80, 'a'));
  EXPECT_EQ(gScrollback.ring[ScrollbackSlot(1)][81].character, 13);
  EXPECT_EQ(StoredLine(2), "bcdef");
  const ScreenCell* second = gScrollback.ring[ScrollbackSlot(2)];
  // The CR keeps the colour of its line, while the cells after it are blanks with attribute 0.
  EXPECT_EQ(second[6], (ScreenCell{13, 0x70}));
  for (int cell = 7; cell <= kScrollbackCells; ++cell)
    EXPECT_EQ(second[cell], (ScreenCell{' ', 0}));

  AppendScrollbackChar(8, 0x0F);  // a backspace first stores character 0 in cell 1
  EXPECT_EQ(gScrollback.building[1], (ScreenCell{0, 0x0F}));
  EXPECT_EQ(gScrollback.column, 1);
  // The x replaces the 0 in cell 1. The later backspace steps back onto the y, z overwrites it,
  // and the line reads "xz".
  AppendScrollbackChar('x', 0x0F);
  AppendScrollbackChar(10, 0x0F);  // ignored
  AppendScrollbackChar('y', 0x0F);
  AppendScrollbackChar(8, 0x0F);
  AppendScrollbackChar('z', 0x0F);
  AppendScrollbackChar(13, 0x0F);
  EXPECT_EQ(StoredLine(3), "xz");

  AddLine(std::string(80, 'c'));  // exactly 80: one line, CR in cell 81
  EXPECT_EQ(gScrollback.available, 4);
  EXPECT_EQ(gScrollback.column, 1);
}

TEST(ScrollbackBuffer, RingKeepsTheLastThreeHundred) {
  ClearScrollback();
  AddNumberedLines(350);
  EXPECT_EQ(gScrollback.available, 300);
  // Of 350 lines the first 50 have been overwritten, so the oldest left is 350 - 300 + 1 = 51.
  EXPECT_EQ(StoredLine(1), Numbered(51));
  EXPECT_EQ(StoredLine(300), Numbered(350));
  // In a full ring the slot to be written next is the one that holds the oldest line.
  EXPECT_EQ(gScrollback.oldestSlot, gScrollback.nextSlot);
  ClearScrollback();
  EXPECT_EQ(gScrollback.available, 0);
  EXPECT_EQ(gScrollback.ring[1][1], (ScreenCell{0, 0}));
}

// Ten lines fit on the page of 21, so the top stays at 1 for every key, including one the review
// does not use.
TEST_F(ScrollbackTest, TenLinesNeverMoveTheTop) {
  AddNumberedLines(10);
  std::vector<int> tops = TopLinesFor(
      {keys::kEnd, keys::kPageDown, keys::kDown, keys::kUp, keys::kPageUp, keys::kHome, 'q'});
  EXPECT_EQ(tops, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(CellText(1, 2, 6), "line 1");
  EXPECT_EQ(CellText(1, 11, 7), "line 10");
  EXPECT_EQ(VideoCell(1, 12), (ScreenCell{0, 0}));  // what the empty slots hold
  EXPECT_EQ(VideoCell(80, 22), (ScreenCell{0, 0}));
}

// The last page starts at 300 - 21 + 1 = 280, where the review opens. A page key moves by 20, so
// one line stays in view: 2 goes to 22 and back, and a further page up stops at 1 instead of -18.
// Near the end, 279 plus a page stops at 280.
TEST_F(ScrollbackTest, KeysOverThreeHundredAndFiftyLines) {
  AddNumberedLines(350);
  std::vector<int> tops = TopLinesFor({keys::kHome, keys::kDown, keys::kPageDown, keys::kPageUp,
                                       keys::kPageUp, keys::kUp, keys::kEnd, keys::kDown, keys::kUp,
                                       keys::kPageDown, keys::kPageUp, keys::kPageDown});
  EXPECT_EQ(tops, (std::vector<int>{280, 1, 2, 22, 2, 1, 1, 280, 280, 279, 280, 260, 280}));
  // The last page: logical lines 280 to 300, lines 330 to 350 of those added.
  EXPECT_EQ(CellText(1, 2, 8), "line 330");
  EXPECT_EQ(CellText(1, 22, 8), "line 350");
}

TEST_F(ScrollbackTest, PageDownStopsAtTheLastPage) {
  AddNumberedLines(300);
  std::vector<int> tops = TopLinesFor({keys::kHome, keys::kPageDown, keys::kPageDown});
  EXPECT_EQ(tops, (std::vector<int>{280, 1, 21, 41}));
  // Here the first page down lands on 280 exactly, 260 + 20, and the keys after it must not move
  // past that.
  tops = TopLinesFor({keys::kPageUp, keys::kPageDown, keys::kPageDown, keys::kDown});
  EXPECT_EQ(tops, (std::vector<int>{280, 260, 280, 280, 280}));
}

// With no lines the last page would start below 1, so the top is held at 1 and the zeroed slots
// are shown.
TEST_F(ScrollbackTest, EmptyBufferShowsBlankRows) {
  std::vector<int> tops = TopLinesFor({keys::kEnd, keys::kPageDown, keys::kDown, keys::kHome});
  EXPECT_EQ(tops, (std::vector<int>{1, 1, 1, 1, 1}));
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(VideoCell(40, row), (ScreenCell{0, 0}));
  EXPECT_EQ(VideoCell(1, 1).character, ' ');  // row 1 is not the review's
}

TEST_F(ScrollbackTest, LineColoursReachTheCellAfterTheText) {
  AddLine(std::string(76, 'x'), 0x70);
  // ESC alone is enough, because the page is drawn before the first key is read.
  TopLinesFor({});
  EXPECT_EQ(VideoCell(76, 2), (ScreenCell{'x', 0x70}));
  EXPECT_EQ(VideoCell(77, 2), (ScreenCell{' ', 0x70}));  // the CR
  EXPECT_EQ(VideoCell(78, 2), (ScreenCell{' ', 0x00}));
  EXPECT_EQ(VideoCell(80, 2), (ScreenCell{' ', 0x00}));
}

TEST_F(ScrollbackTest, SaveWritesEveryLineWithCrLf) {
  AddNumberedLines(350);
  AddLine(std::string(80, 'a') + "bc");
  // The check runs while the prompt is on the screen, and AllSeen below proves that it ran at all.
  watch.When("Enter Filename (CR to quit): ",
             [] { EXPECT_NE(ScreenRow(7).find(" Mode:  Save Screen mode  "), std::string::npos); });
  Press('W');
  // The space in the typed name is dropped, so the file is "mylist.txt".
  TypeWhenShown(terminal, "Enter Filename (CR to quit): ", "my list.txt\r");
  Press(keys::kUp);  // the review goes on with the same top line
  Press(keys::kEscape);
  ReviewScrollback();
  int topAfter = gReview.topLine;
  EXPECT_TRUE(watch.AllSeen());
  EXPECT_EQ(topAfter, 279);
  std::string expected;
  for (int n = 53; n <= 350; ++n) expected += Numbered(n) + "\r\n";
  expected += std::string(80, 'a') + "\r\nbc\r\n";
  EXPECT_EQ(ReadStationFile("mylist.txt"), expected);
}

TEST_F(ScrollbackTest, EnterAloneWritesNothingAndFailuresAreShown) {
  AddNumberedLines(5);
  WriteStationFile("OLD.TXT", "older\r\n");
  Press('w');
  TypeWhenShown(terminal, "Enter Filename", "\r");
  Press('W');
  TypeWhenShown(terminal, "Enter Filename", "OLD.TXT\r");
  terminal.PressWhenShown("OLD.TXT exists. Replace it? (Y/N): ", 'y');
  shown.When("*** OLD.TXT not written ***", [] {});
  Press(keys::kEscape);
  // The disk is full throughout the review, so the replacement fails even after the question is
  // answered with y.
  files->freeBytes = 0;
  ReviewScrollback();
  files->freeBytes = -1;
  EXPECT_TRUE(shown.AllSeen());
  EXPECT_EQ(ReadStationFile("OLD.TXT"), "older\r\n");
  // The old file is the only one left: neither the empty answer nor the failed write has added
  // another.
  std::vector<std::string> names = gPlatform.files->List();
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.TXT"}));
  EXPECT_EQ(CellText(1, 2, 6), "line 1");  // the page came back under the window
  EXPECT_FALSE(ScreenShows("Save Screen mode"));
}

// W never writes the listing over a file of the station's own, nor under such a name (a
// listing called NEW.OUT would be uploaded), whatever the letter case; another existing file
// is replaced only after Y, and a new one is written without a question.
TEST_F(ScrollbackTest, WriteRefusesStationFilesAndAsksBeforeReplacingAnyOther) {
  const std::string kOld = "kept\r\n";
  const std::string kListing = "line 1\r\nline 2\r\n";
  struct Case {
    const char* typed;
    const char* existing;  // the file there before, or nullptr
    char answer;           // to the question; 0 when none may be asked
    bool written;
  };
  // A refused name needs no file behind it, as NEW.OUT shows. An ending that starts with B is not
  // enough for a refusal: 1a2b.b07 is refused, but NOTES.B1 may be replaced after y.
  const Case cases[] = {
      {"ORBLINK.CNF", "ORBLINK.CNF", 0, false},
      {"orblink.cnf", "ORBLINK.CNF", 0, false},
      {"PACSAT.DIR", "PACSAT.DIR", 0, false},
      {"Ortime.My", "ORTIME.MY", 0, false},
      {"ORTIME.ALL", nullptr, 0, false},
      {"1A2B.PDL", "1A2B.PDL", 0, false},
      {"NEW.OUT", nullptr, 0, false},
      {"2c1.xul", nullptr, 0, false},
      {"PACSAT.TMP", nullptr, 0, false},
      {"1A2B.BAK", "1A2B.BAK", 0, false},
      {"1A2B.DL", "1A2B.DL", 0, false},
      {"1a2b.b07", "1A2B.B07", 0, false},
      {"1A2B.BAD", "1A2B.BAD", 0, false},
      {"1A2B.D12", nullptr, 0, false},
      {"NOTES.B1", "NOTES.B1", 'y', true},
      {"NOTES.TXT", "NOTES.TXT", 'n', false},
      {"NOTES.TXT", "NOTES.TXT", 27, false},
      {"notes.txt", "NOTES.TXT", 'Y', true},
      {"NEW.TXT", nullptr, 0, true},
  };
  AddNumberedLines(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Starting each case in an empty folder lets the count at the end show that no stray file was
    // made.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    if (c.existing != nullptr) WriteStationFile(c.existing, kOld);
    bool asked = false;
    // The question is gone from the screen by the time the review returns, so its appearance is
    // remembered at each key.
    watch.beforeEachKey = [&] { asked = asked || ScreenShows("exists. Replace it? (Y/N): "); };
    Press('W');
    TypeWhenShown(terminal, "Enter Filename", std::string(c.typed) + "\r");
    if (c.answer != 0)
      terminal.PressWhenShown("Replace it? (Y/N): ", static_cast<uint8_t>(c.answer));
    // A file not written although no question was asked is one refused by its name; the cases
    // answered n or ESC are declined by the user and get no such message.
    bool station = !c.written && c.answer == 0;
    if (station)
      shown.When(std::string("*** ") + c.typed + " is a station file: not written ***", [] {});
    Press(keys::kEscape);
    ReviewScrollback();
    watch.beforeEachKey = nullptr;

    EXPECT_TRUE(shown.AllSeen());
    EXPECT_EQ(asked, c.answer != 0);
    // An existing file is read under its own letter case: "notes.txt" must replace NOTES.TXT and
    // not create a second file, which the count below would reveal.
    std::string name = c.existing != nullptr ? c.existing : c.typed;
    if (c.written) {
      EXPECT_EQ(ReadStationFile(name), kListing);
    } else if (c.existing != nullptr) {
      EXPECT_EQ(ReadStationFile(name), kOld);
    } else {
      EXPECT_FALSE(StationFileExists(c.typed));
    }
    EXPECT_EQ(gPlatform.files->List().size(), c.existing != nullptr || c.written ? 1u : 0u);
  }
}

// Saving nothing still succeeds and leaves a file of length zero.
TEST_F(ScrollbackTest, EmptyBufferSavesAnEmptyFile) {
  ASSERT_TRUE(SaveScrollback("EMPTY.TXT"));
  EXPECT_TRUE(StationFileExists("EMPTY.TXT"));
  EXPECT_EQ(ReadStationFile("EMPTY.TXT"), "");
}

}  // namespace

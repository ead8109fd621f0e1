/*
 * Checks the request stamps, times kept as eight hexadecimal digits in the ORTIME files, and the
 * dialog that adjusts them. The first tests compare the file text with the 32-bit value, including
 * files that are missing, malformed or cannot be written. The dialog tests store a stamp, register
 * the typing and the screen checks, then call AdjustRequestStamp. The simulated clock moves on
 * during that call, so they read the dialog's present time from the screen and work out the
 * expected stamp from it.
 */
#include "store/stamps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ftl0/session.h"
#include "screen/keys.h"
#include "shell/settings.h"
#include "store/directory_test_support.h"
#include "store/time_conv.h"
#include "support/station_fixture.h"

namespace {

using namespace directory_test;

constexpr int64_t kNow = 1700000000;
constexpr int32_t kHour = 3600;

class StampsTest : public WatchedStation {
 protected:
  StampsTest() : WatchedStation(kNow) {}

  // The last monitor command sent to the TNC.
  std::string LastMonitorCommand() {
    std::string sent = serial.Transmitted();
    size_t at = sent.rfind("mon ");
    if (at == std::string::npos) return "";
    return sent.substr(at, sent.find('\r', at) - at);
  }

  // The time behind ": " + TimeText as the dialog shows it, searched within hours of kNow.
  int64_t ShownTime(const std::string& shown) {
    // Undoes TimeText by trial, second by second from three hours before kNow to four hours after.
    // That covers a clock offset of two hours either way plus the time a test uses up; a time
    // outside it fails the test.
    for (int64_t t = kNow - 3 * kHour; t <= kNow + 4 * kHour; ++t) {
      if (": " + TimeText(static_cast<int32_t>(t)) == shown) return t;
    }
    ADD_FAILURE() << "no time shows as " << shown;
    return 0;
  }

  int32_t StampIn(const std::string& name) {
    int32_t value = 0;
    EXPECT_TRUE(ReadStampFile(name, value));
    return value;
  }
};

TEST_F(StampsTest, FileHoldsEightDigitsAndReadsBack) {
  // The text is the 32-bit pattern in upper case, filled with zeros to eight digits: 300 is
  // 0000012C and -1 is FFFFFFFF.
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0x0A00000F, "0A00000F"},
               {300, "0000012C"},
               {0, "00000000"},
               {-1, "FFFFFFFF"},
               {INT32_MIN, "80000000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StampFileText(c.value), c.text);
    ASSERT_TRUE(WriteStampFile("ORTIME.ALL", c.value));
    EXPECT_EQ(ReadStationFile("ORTIME.ALL"), std::string(c.text) + "\r\n");
    EXPECT_EQ(StampIn("ORTIME.ALL"), c.value);
  }
}

TEST_F(StampsTest, LinesThatDoNotParseReadAsZero) {
  // A bad line still counts as a successful read, with the value 0. Lower case, fewer digits and a
  // missing line end are accepted; a second word or a ninth digit spoils the line.
  struct Case {
    const char* content;
    int32_t value;
  } cases[] = {{"XYZ\r\n", 0},        {"", 0},
               {"0000012C", 300},     {"12c\r\n", 300},
               {"0000012C 1\r\n", 0}, {"123456789\r\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteStationFile("ORTIME.MY", c.content);
    EXPECT_EQ(StampIn("ORTIME.MY"), c.value);
    EXPECT_EQ(ReadRequestStamp("ORTIME.MY"), LongToBytes(c.value));
  }
}

TEST_F(StampsTest, MissingFileIsCreatedWithTheClock) {
  ASSERT_FALSE(StationFileExists("ORTIME.BUL"));
  EXPECT_EQ(ReadRequestStamp("ORTIME.BUL"), LongToBytes(static_cast<int32_t>(kNow)));
  EXPECT_EQ(ReadStationFile("ORTIME.BUL"), StampFileText(static_cast<int32_t>(kNow)) + "\r\n");
}

TEST_F(StampsTest, WriteRequestStampChoosesTheFileOfTheKind) {
  struct Case {
    bool SessionState::*flag;
    const char* file;
  } cases[] = {{&SessionState::selectAll, "ORTIME.ALL"},
               {&SessionState::selectSearch, "ORTIME.ALL"},
               {&SessionState::selectPersonal, "ORTIME.MY"},
               {&SessionState::selectBulletin, "ORTIME.BUL"}};
  // Raised before each write. Two kinds share ORTIME.ALL, so the second passes only if it replaces
  // 0x11223345 with 0x11223346.
  int32_t value = 0x11223344;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    gSession.selectAll = gSession.selectSearch = false;
    gSession.selectPersonal = gSession.selectBulletin = false;
    gSession.*c.flag = true;
    RequestStamp = LongToBytes(++value);
    WriteRequestStamp();
    EXPECT_EQ(StampIn(c.file), value);
  }
}

TEST_F(StampsTest, StampThatCannotBeWrittenIsReportedAndTheOldFileKept) {
  WriteStationFile("ORTIME.ALL", "0000012C\r\n");
  gSession.selectAll = true;
  RequestStamp = LongToBytes(0x7000);
  // The write fails for lack of room, and the old text must survive it, so the file cannot be
  // emptied first.
  files->freeBytes = 0;
  WriteRequestStamp();
  files->freeBytes = -1;
  EXPECT_NE(TerminalText().find("*** ORTIME.ALL not written ***"), std::string::npos);
  EXPECT_EQ(ReadStationFile("ORTIME.ALL"), "0000012C\r\n");
}

// ---------------------------------------------------------------------------------------
// The adjustment dialog.

TEST_F(StampsTest, AdjustmentArithmetic) {
  // What the expected value is added to: the time shown in the dialog, the old stamp, or nothing.
  enum Base { kFromNow, kFromStamp, kAbsolute };
  // The rows follow one rule. The difference is now minus the stamp in whole hours; a typed number
  // up to that counts back from now, a larger one back from the stamp. With a difference of 5,
  // typing 2 gives now - 2 hours and 48 gives stamp - 48 hours. With -3, typing 0 is larger, so
  // the stamp stays.
  struct Case {
    const char* name;
    int64_t stamp;  // relative to the clock; half hours keep the shown difference whole
    const char* typed;
    Base base;
    int64_t expected;
    // Truncated toward zero: 5.5 hours show as 5 and -3.5 as -3. A few seconds passing before the
    // dialog reads the clock change neither.
    const char* shownDifference;
  } cases[] = {
      {"0 with a positive difference gives now", -5 * kHour - 1800, "0", kFromNow, 0, "5"},
      {"0 with a zero difference gives now", 0, "0", kFromNow, 0, "0"},
      {"0 with a negative difference leaves the stamp", 3 * kHour + 1800, "0", kFromStamp, 0, "-3"},
      {"48 with a difference of 5 moves back from the stamp", -5 * kHour - 1800, "48", kFromStamp,
       -48 * kHour, "5"},
      {"2 with a difference of 5 counts from now", -5 * kHour - 1800, "2", kFromNow, -2 * kHour,
       "5"},
      {"the difference itself counts from now", -5 * kHour - 1800, "5", kFromNow, -5 * kHour, "5"},
      {"a negative difference is truncated toward zero", 3 * kHour + 1800, "-3", kFromNow,
       3 * kHour, "-3"},
      {"far back stops at the earliest time", -kHour - 1800, "2000000000", kAbsolute, INT32_MIN,
       "1"},
      {"far forward stops at the latest time", -kHour - 1800, "-2000000000", kAbsolute, INT32_MAX,
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken from the clock as it stands now, since earlier rounds have moved it on.
    int32_t stamp = static_cast<int32_t>(ClockSeconds() + c.stamp);
    ASSERT_TRUE(WriteStampFile("ORTIME.ALL", stamp));
    std::string shownNow;
    std::string shownDifference;
    watch.When("Enter a new", [&] {
      shownNow = CellText(24, 7, 23);
      shownDifference = CellText(24, 11, 20);
    });
    TypeWhenShown(terminal, "Enter a new", std::string(c.typed) + "\r");
    terminal.PressWhenShown("<Press Any Key to continued>", 'x');
    AdjustRequestStamp("ORTIME.ALL");
    EXPECT_TRUE(terminal.ScriptDone());
    // The time the dialog itself used, which can be later than the clock read before the call.
    int64_t now = ShownTime(shownNow);
    EXPECT_EQ(shownDifference.substr(0, shownDifference.find(" Hours.")),
              std::string(": ") + c.shownDifference);
    // In the absolute rows, 2,000,000,000 hours are 7,200,000,000,000 seconds, far beyond 32 bits,
    // so the result stops at INT32_MIN or INT32_MAX.
    int64_t expected = c.base == kAbsolute  ? c.expected
                       : c.base == kFromNow ? now + c.expected
                                            : stamp + c.expected;
    EXPECT_EQ(StampIn("ORTIME.ALL"), expected);
    EXPECT_EQ(LastMonitorCommand(), "mon on");
  }
}

TEST_F(StampsTest, AdjustmentLayout) {
  int32_t stamp = static_cast<int32_t>(kNow - 5 * kHour - 1800);
  ASSERT_TRUE(WriteStampFile("ORTIME.BUL", stamp));
  int64_t now = 0;
  watch.When("Enter a new", [&] {
    EXPECT_NE(ScreenRow(5).find(" Mode: ORTIME.BUL "), std::string::npos);
    EXPECT_EQ(CellText(13, 7, 8), "Time Now");
    EXPECT_EQ(VideoCell(13, 7).attribute, 0x1E);
    EXPECT_EQ(CellText(13, 9, 10), "ORTIME.BUL");
    EXPECT_EQ(CellText(13, 11, 9), "Diference");
    EXPECT_EQ(VideoCell(13, 11).attribute, 0x1E);
    // Kept for the second callback and the final check, which both expect now - 1 hour.
    now = ShownTime(CellText(24, 7, 23));
    EXPECT_EQ(VideoCell(24, 7).attribute, 0x1F);
    EXPECT_EQ(CellText(24, 9, 23), ": " + TimeText(stamp));
    EXPECT_EQ(VideoCell(24, 9).attribute, 0x1F);
    EXPECT_EQ(CellText(24, 11, 11), ": 5 Hours. ");
    EXPECT_EQ(CellText(13, 13, 48), "Enter a new \"Difference\" in hours (CR to Quit): ");
  });
  watch.When("<Press Any Key", [&] {
    std::string newLine = "New ORTIME.BUL is: " + TimeText(static_cast<int32_t>(now - kHour));
    EXPECT_EQ(CellText(13, 15, static_cast<int>(newLine.size())), newLine);
    EXPECT_EQ(VideoCell(13, 15).attribute, 0x1B);
    EXPECT_EQ(CellText(24, 17, 28), "<Press Any Key to continued>");
  });
  // A typed text that is not a whole decimal number is asked for again.
  TypeWhenShown(terminal, "Enter a new", "abc\r$1\r1\r");
  terminal.PressWhenShown("<Press Any Key", 'x');
  AdjustRequestStamp("ORTIME.BUL");
  EXPECT_TRUE(watch.AllSeen());
  EXPECT_TRUE(terminal.ScriptDone());
  EXPECT_EQ(StampIn("ORTIME.BUL"), now - kHour);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
  EXPECT_FALSE(ScreenShows(" Mode: ORTIME.BUL "));  // the window is gone
}

TEST_F(StampsTest, ClockOffsetMovesNow) {
  // East adds the offset to the clock, west subtracts it. For 'E' now is 2 hours ahead and the
  // stamp half an hour back: 2.5 hours, shown as 2, and typing 0 gives now. For 'W' the difference
  // is -2.5, shown as -2, and 0 is larger, so the stamp stays.
  struct Case {
    char direction;
    int64_t stamp;  // relative to the clock
    const char* shownDifference;
    bool fromNow;  // else the stamp stays
  } cases[] = {{'E', -1800, ": 2 Hours.", true}, {'W', 1800, ": -2 Hours.", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    gSettings.clockOffsetDirection = c.direction;
    gSettings.clockOffsetHours = 2;
    int32_t stamp = static_cast<int32_t>(ClockSeconds() + c.stamp);
    ASSERT_TRUE(WriteStampFile("ORTIME.MY", stamp));
    std::string shown;
    int64_t now = 0;
    watch.When("Enter a new", [&] {
      shown = CellText(24, 11, static_cast<int>(strlen(c.shownDifference)));
      now = ShownTime(CellText(24, 7, 23));
    });
    TypeWhenShown(terminal, "Enter a new", "0\r");
    terminal.PressWhenShown("<Press Any Key", 'x');
    // The exact second the dialog reads is unknown, so it is bounded by clock readings before and
    // after the call, shifted by the offset.
    int64_t clockBefore = ClockSeconds();
    AdjustRequestStamp("ORTIME.MY");
    int64_t offset = c.direction == 'E' ? 2 * kHour : -2 * kHour;
    EXPECT_GE(now, clockBefore + offset);
    EXPECT_LE(now, ClockSeconds() + offset);
    EXPECT_EQ(shown, c.shownDifference);
    EXPECT_EQ(StampIn("ORTIME.MY"), c.fromNow ? now : stamp);
  }
}

// An empty answer ends the dialog without a closing key press, so none is scripted.
TEST_F(StampsTest, EmptyAnswerLeavesTheFileUntouched) {
  WriteStationFile("ORTIME.ALL", "0000012C\r\n");
  TypeWhenShown(terminal, "Enter a new", "\r");
  AdjustRequestStamp("ORTIME.ALL");
  EXPECT_TRUE(terminal.ScriptDone());
  EXPECT_EQ(ReadStationFile("ORTIME.ALL"), "0000012C\r\n");
  EXPECT_EQ(LastMonitorCommand(), "mon on");
}

// The call ends before any prompt, with monitoring switched off and on again all the same. The TNC
// commands take simulated time, hence the tolerance of 2 seconds.
TEST_F(StampsTest, MissingFileIsCreatedWithoutADialog) {
  AdjustRequestStamp("ORTIME.MY");
  EXPECT_EQ(terminal.keysRead, 0u);
  EXPECT_NEAR(StampIn("ORTIME.MY"), kNow, 2);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
  EXPECT_NE(serial.Transmitted().find("mon of"), std::string::npos);
}

// The failure has to appear twice: in the dialog while it waits for a key, and in the terminal
// text after the call.
TEST_F(StampsTest, AdjustedStampThatCannotBeWrittenIsReported) {
  WriteStationFile("ORTIME.ALL", "0000012C\r\n");
  TypeWhenShown(terminal, "Enter a new", "0\r");
  terminal.PressWhenShown("<Press Any Key", 'x');
  watch.When("<Press Any Key", [&] { EXPECT_TRUE(ScreenShows("*** ORTIME.ALL not written ***")); });
  files->freeBytes = 0;
  AdjustRequestStamp("ORTIME.ALL");
  files->freeBytes = -1;
  EXPECT_TRUE(watch.AllSeen());
  EXPECT_EQ(ReadStationFile("ORTIME.ALL"), "0000012C\r\n");
  EXPECT_NE(TerminalText().find("*** ORTIME.ALL not written ***"), std::string::npos);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
}

}  // namespace

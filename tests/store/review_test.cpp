/*
 * Checks reviewing and rebuilding PACSAT.DIR, a file of 74-byte records. A test writes such a
 * file, registers screen checks and key presses for the moment a given text appears, then calls
 * ReviewDirectory or RebuildDirectory and compares the index, the scroll-back, the files and the
 * commands sent to the TNC. The registrations must come before the call, since they act while it
 * runs and its windows may be gone afterwards. The rebuild fixture derives from the review fixture
 * and adds a clock that can be pinned at the prompt.
 */
#include "store/review.h"

#include <gtest/gtest.h>

#include "console/scrollback.h"
#include "ftl0/directory_request.h"
#include "shell/settings.h"
#include "store/directory_index.h"
#include "store/directory_test_support.h"
#include "store/header_decoder.h"
#include "store/listing.h"
#include "store/stamps.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"
#include "support/station_fixture.h"

namespace {

using namespace directory_test;

constexpr int64_t kNow = 1700000000;
constexpr int32_t kDay = 86400;

class ReviewTest : public WatchedStation {
 protected:
  ReviewTest() : WatchedStation(kNow) {}

  // Expected lines come from ListingLineText itself, so the comparisons test which entries are
  // listed and in what order, not how a line is laid out.
  std::vector<std::string> LinesOf(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> lines;
    for (const DirectoryEntry& entry : entries) lines.push_back(ListingLineText(entry));
    return lines;
  }

  // Finds the last "mon " sent and returns the text up to its carriage return, such as "mon on".
  // It is empty if there was none; without a carriage return it runs to the end.
  std::string LastMonitorCommand() {
    std::string sent = serial.Transmitted();
    size_t at = sent.rfind("mon ");
    if (at == std::string::npos) return "";
    return sent.substr(at, sent.find('\r', at) - at);
  }
};

// ---------------------------------------------------------------------------------------
// Review

TEST_F(ReviewTest, RepeatsAreDroppedAndTheRestSortedByTime) {
  // Entry takes file number, upload time and size. Both repeats of file 1 carry times below 100,
  // so keeping either in place of the first record would move file 1 from the end of the list to
  // its start.
  DirectoryEntry a = Entry(1, 300, 30, "first of 1");
  DirectoryEntry b = Entry(2, 100, 10);
  DirectoryEntry c = Entry(3, 200, 20);
  WriteStationFile("PACSAT.DIR", Records({a, b, Entry(1, 50, 5, "repeat"), c, Entry(1, 1, 1)}));
  ASSERT_TRUE(ReviewDirectory());
  EXPECT_EQ(DirectoryIndexCount(), 3u);
  EXPECT_EQ(ScrollbackLines(), LinesOf({b, c, a}));
  EXPECT_EQ(DuplicateCount, 2u);
  EXPECT_FALSE(ScreenShows(" Mode: REVIEW DIRECTORY "));

  // Sizes 10, 20 and 30 rise with the times, so the order stays the same. The second review must
  // replace the lines, not add three more.
  gSettings.sortBySize = true;
  ASSERT_TRUE(ReviewDirectory());
  EXPECT_EQ(ScrollbackLines(), LinesOf({b, c, a}));
  // Here the two orders differ: times 1, 2, 3 would list 4, 5, 6, while sizes 300, 100, 200 list
  // 5, 6, 4.
  WriteStationFile("PACSAT.DIR", Records({Entry(4, 1, 300), Entry(5, 2, 100), Entry(6, 3, 200)}));
  ASSERT_TRUE(ReviewDirectory());
  EXPECT_EQ(ScrollbackLines(), LinesOf({Entry(5, 2, 100), Entry(6, 3, 200), Entry(4, 1, 300)}));
}

// Times run from 1000 down to 651, so sorting reverses the file. The index holds 350 records, but
// the 50 oldest lines, times 651 to 700, drop out of the scroll-back.
TEST_F(ReviewTest, TheScrollbackKeepsTheLastThreeHundredLines) {
  std::vector<DirectoryEntry> entries;
  for (int n = 0; n < 350; ++n) entries.push_back(Entry(n + 1, 1000 - n));  // newest first
  WriteStationFile("PACSAT.DIR", Records(entries));
  ASSERT_TRUE(ReviewDirectory());
  EXPECT_EQ(DirectoryIndexCount(), 350u);
  std::vector<DirectoryEntry> sorted(entries.rbegin(), entries.rend());
  std::vector<DirectoryEntry> last(sorted.begin() + 50, sorted.end());
  EXPECT_EQ(ScrollbackLines(), LinesOf(last));
}

// The review builds only the lines the scroll-back keeps; the buffer and the stamp capture
// must end as if every line had been listed.
TEST_F(ReviewTest, ListingOnlyTheKeptLinesEndsAsListingThemAll) {
  for (int count : {299, 300, 301, 650, 1000}) {
    SCOPED_TRACE(count);
    std::vector<DirectoryEntry> entries;
    // This is 5000 + (n * 7) % 1000. As 7 and 1000 share no factor, the times are distinct for n
    // below 1000, yet out of file order: n = 142 gives 5994 and n = 143 gives 5001.
    for (int n = 0; n < count; ++n) entries.push_back(Entry(n + 1, 5000 + n * 7 % 1000));
    WriteStationFile("PACSAT.DIR", Records(entries));

    ClearScrollback();
    CaptureRequestStamp = true;
    RequestStamp = LongToBytes(1);
    ASSERT_TRUE(ReviewDirectory());
    std::vector<DirectoryEntry> sorted;
    for (uint32_t slot = 0; slot < DirectoryIndexCount(); ++slot) {
      sorted.push_back(IndexedEntry(slot));
    }
    // Copied, because the second pass clears and refills the same globals.
    ScrollbackBuffer reviewed = gScrollback;
    ShortString reviewStamp = RequestStamp;
    EXPECT_FALSE(CaptureRequestStamp);

    ClearScrollback();
    CaptureRequestStamp = true;
    for (const DirectoryEntry& entry : sorted) ShowListingLine(entry, false);
    EXPECT_EQ(reviewStamp, RequestStamp);
    EXPECT_EQ(reviewed.nextSlot, gScrollback.nextSlot);
    EXPECT_EQ(reviewed.oldestSlot, gScrollback.oldestSlot);
    EXPECT_EQ(reviewed.available, gScrollback.available);
    EXPECT_EQ(reviewed.column, gScrollback.column);
    // One flag for the whole ring, so a difference gives one failure and not one per cell.
    bool same = true;
    for (int slot = 0; slot <= kScrollbackSlots; ++slot) {
      for (int cell = 0; cell <= kScrollbackCells; ++cell) {
        same = same && reviewed.ring[slot][cell] == gScrollback.ring[slot][cell];
      }
    }
    EXPECT_TRUE(same);
  }
}

// A line is put in the scroll-back first. Its survival shows that the missing file is noticed
// before anything is cleared; with an empty file, tested next, the line is gone.
TEST_F(ReviewTest, MissingFileIsReportedAndChangesNothing) {
  ShowListingLine(Entry(9, 9), false);
  probe.When("not found", [] {
    EXPECT_EQ(CellText(7, 9, 28), "*** PACSAT.DIR not found ***");
    EXPECT_NE(ScreenRow(7).find(" Mode: REVIEW DIRECTORY "), std::string::npos);
  });
  uint64_t start = clock.NowMs();
  EXPECT_FALSE(ReviewDirectory());
  EXPECT_TRUE(probe.AllSeen());
  EXPECT_GE(clock.NowMs() - start, 1500u);
  EXPECT_EQ(gScrollback.available, 1);
}

TEST_F(ReviewTest, EmptyFileWarns) {
  // The file exists but is one byte short of a record, so there is nothing to list and the review
  // returns false.
  WriteStationFile("PACSAT.DIR", std::string(73, 'x'));  // less than one record
  ShowListingLine(Entry(9, 9), false);
  probe.When("Directory Empty.", [] {
    EXPECT_EQ(CellText(7, 9, 25), "WARNING: Directory Empty.");
    EXPECT_EQ(VideoCell(7, 9).attribute, 0x9E);
    EXPECT_EQ(VideoCell(16, 9).attribute, 0x1F);
  });
  EXPECT_FALSE(ReviewDirectory());
  EXPECT_TRUE(probe.AllSeen());
  EXPECT_EQ(gScrollback.available, 0);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
}

TEST_F(ReviewTest, ReadErrorIsReported) {
  WriteStationFile("PACSAT.DIR", Records({Entry(1, 1)}));
  files->failReads = true;
  probe.When("could not be read",
             [] { EXPECT_TRUE(ScreenShows("*** PACSAT.DIR could not be read to its end ***")); });
  EXPECT_FALSE(ReviewDirectory());
  files->failReads = false;
  EXPECT_TRUE(probe.AllSeen());
}

// The directory name comes from the callsign before the hyphen: PFS3-12 gives PFS3.DIR.
// ReviewDirectory has to work it out anew on the call.
TEST_F(ReviewTest, SatelliteChangeTakesEffectAtOnce) {
  WriteStationFile("PFS3.DIR", Records({Entry(7, 7)}));
  gSettings.satelliteCallsign = "PFS3-12";
  ASSERT_TRUE(ReviewDirectory());
  EXPECT_EQ(ScrollbackLines(), LinesOf({Entry(7, 7)}));
}

// ---------------------------------------------------------------------------------------
// Rebuild

struct RebuildCase {
  const char* typed;
  std::vector<int32_t> kept;  // file numbers
};

class RebuildTest : public ReviewTest {
 protected:
  // The PC clock reads kNow while the days are asked for, whatever the TNC commands before
  // took: the cutoff is worked out from it.
  void ClockAtDaysPrompt() {
    // Moving the base back by the seconds elapsed makes the clock read kNow: after 4200 ms it
    // becomes kNow - 4. Otherwise file 2, one second inside the 7 days, could drop out.
    watch.When("How many days", [this] {
      clock.SetEpochSeconds(kNow - static_cast<int64_t>(clock.NowMs() / 1000));
    });
  }

  // File numbers 1..9 at times around the cutoffs of 7 and 10 days, and repeats.
  std::vector<DirectoryEntry> Directory() {
    // A record stays if its time is later than now minus the days, so one exactly at the limit
    // goes: 7 days keep 2 and 9, and 10 days also keep 1, 3 and 4 but not 5. Files 7 and 8 need a
    // limit below zero.
    return {Entry(1, static_cast<int32_t>(kNow - 7 * kDay)),      // exactly at 7 days
            Entry(2, static_cast<int32_t>(kNow - 7 * kDay + 1)),  // just inside
            Entry(3, static_cast<int32_t>(kNow - 9 * kDay)),
            Entry(2, static_cast<int32_t>(kNow)),  // repeat of 2
            Entry(4, static_cast<int32_t>(kNow - 10 * kDay + 1)),
            Entry(5, static_cast<int32_t>(kNow - 10 * kDay)),
            Entry(6, static_cast<int32_t>(kNow - 30 * kDay)),
            Entry(7, 0),
            Entry(8, -100),
            Entry(9, static_cast<int32_t>(kNow + 100)),
            Entry(2, static_cast<int32_t>(kNow + 5))};
  }

  std::vector<int32_t> Numbers(const std::vector<DirectoryEntry>& entries) {
    std::vector<int32_t> numbers;
    for (const DirectoryEntry& e : entries) numbers.push_back(e.fileNumber);
    return numbers;
  }
};

TEST_F(RebuildTest, KeepsTheChosenDaysWithoutRepeats) {
  // Answers below 7 and an empty one count as 7; a true limit of 3 days would drop the first
  // record of file 2. "abc" and "$10" are asked again. 30000 days are 2,592,000,000 seconds, more
  // than a signed 32-bit integer holds, and put the limit near -892,000,000, so nothing is too
  // old.
  RebuildCase cases[] = {
      {"3", {2, 9}},
      {"", {2, 9}},
      {"-5", {2, 9}},
      {"abc\r10", {1, 2, 3, 4, 9}},
      {"$10\r 10", {1, 2, 3, 4, 9}},
      {"30000", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const RebuildCase& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string original = Records(Directory());
    WriteStationFile("PACSAT.DIR", original);
    WriteStationFile("PACSAT.BAK", "older backup");
    ClockAtDaysPrompt();
    TypeWhenShown(terminal, "How many days", std::string(c.typed) + "\r");
    terminal.PressWhenShown("<Press Any Key", 'x');
    RebuildDirectory();
    EXPECT_TRUE(terminal.ScriptDone());
    std::vector<DirectoryEntry> kept = Entries(ReadStationFile("PACSAT.DIR"));
    EXPECT_EQ(Numbers(kept), c.kept);
    for (const DirectoryEntry& e : kept) {
      // The repeats of file 2 are newer, at kNow and kNow + 5, yet the first record in file order
      // wins.
      if (e.fileNumber == 2) {
        EXPECT_EQ(e.uploadTime, kNow - 7 * kDay + 1);  // the first record of 2
      }
    }
    EXPECT_EQ(ReadStationFile("PACSAT.BAK"), original);
    EXPECT_FALSE(StationFileExists("PACSAT.TMP"));
    EXPECT_EQ(LastMonitorCommand(), "mon on");
  }
}

TEST_F(RebuildTest, DialogLayout) {
  WriteStationFile("PACSAT.DIR", Records(Directory()));
  watch.When("How many days", [] {
    EXPECT_NE(ScreenRow(5).find(" Mode: REBUILD DIRECTORY "), std::string::npos);
    EXPECT_EQ(CellText(13, 7, 19), "Record Number     :");
    EXPECT_EQ(VideoCell(13, 7).attribute, 0x1E);
    EXPECT_EQ(CellText(40, 7, 21), "Directroy: PACSAT.DIR");
    EXPECT_EQ(CellText(13, 9, 19), "Header Number     :");
    EXPECT_EQ(CellText(13, 11, 19), "Header Time       :");
    EXPECT_EQ(CellText(57, 11, 3), "UTC");
    EXPECT_EQ(CellText(13, 13, 19), "Duplicate         :");
    EXPECT_EQ(CellText(13, 15, 48), "How many days entries do you wish to keep? [7]: ");
  });
  // The last repeat of file 2 comes after file 9. DuplicateCount includes it after the call, but
  // the display still shows the figures from the last record kept.
  watch.When("<Press Any Key", [] {
    EXPECT_EQ(CellText(34, 7, 2), "9 ");  // numbers met before the last record
    EXPECT_EQ(CellText(34, 9, 2), "9 ");  // the last record kept: file 9
    EXPECT_EQ(VideoCell(34, 9).attribute, 0x1F);
    EXPECT_EQ(CellText(34, 11, 21), TimeText(static_cast<int32_t>(kNow + 100)));
    EXPECT_EQ(CellText(34, 13, 2), "1 ");  // repeats met before file 9
    EXPECT_EQ(CellText(24, 17, 28), "<Press Any Key to continued>");
    EXPECT_EQ(VideoCell(24, 17).attribute, 0x1B);
  });
  TypeWhenShown(terminal, "How many days", "\r");
  terminal.PressWhenShown("<Press Any Key", 'x');
  RebuildDirectory();
  EXPECT_TRUE(watch.AllSeen());
  EXPECT_EQ(DuplicateCount, 2u);
  EXPECT_FALSE(ScreenShows(" Mode: REBUILD DIRECTORY "));
}

// Numbers dropped by the rebuild must be forgotten, or their headers would be refused as repeats
// when they arrive again.
TEST_F(RebuildTest, SeenNumbersAfterwardsAreThoseOfTheRecordsKept) {
  WriteStationFile("PACSAT.DIR", Records(Directory()));
  ClockAtDaysPrompt();
  TypeWhenShown(terminal, "How many days", "\r");
  terminal.PressWhenShown("<Press Any Key", 'x');
  RebuildDirectory();
  EXPECT_EQ(SeenFileNumbers.numbers, (std::vector<int32_t>{2, 9}));
  ASSERT_EQ(OpenDirectoryFile("PACSAT.DIR"), kFileOk);
  // 6 was dropped for its age, 9 was kept.
  std::string headers = UserHeader(6, static_cast<uint32_t>(kNow)) + UserHeader(9, 1);
  // Both headers arrive in one block. File 9 is a repeat although its header carries another time,
  // so the number decides; file 6 is appended after the kept records.
  HandleDirectoryData(reinterpret_cast<const uint8_t*>(headers.data()),
                      static_cast<int32_t>(headers.size()));
  CloseTransferFiles();
  EXPECT_EQ(Numbers(Entries(ReadStationFile("PACSAT.DIR"))), (std::vector<int32_t>{2, 9, 6}));
  std::string text = TerminalText();
  size_t repeat = text.find("^ Duplicate Header");
  ASSERT_NE(repeat, std::string::npos) << text;
  EXPECT_EQ(text.find("^ Duplicate Header", repeat + 1), std::string::npos) << "6 is new";
}

// The work file runs out of room on its third record. The directory and the old backup must not be
// touched before the work file is complete, and the partial one is removed.
TEST_F(RebuildTest, WorkFileThatCannotBeWrittenChangesNothing) {
  std::string original = Records(Directory());
  WriteStationFile("PACSAT.DIR", original);
  WriteStationFile("PACSAT.BAK", "older backup");
  files->freeBytes = 2 * 74;  // five records to keep, room for two
  ClockAtDaysPrompt();
  watch.When("<Press Any Key",
             [] { EXPECT_TRUE(ScreenShows("*** Rebuild failed: PACSAT.DIR unchanged ***")); });
  TypeWhenShown(terminal, "How many days", "10\r");
  terminal.PressWhenShown("<Press Any Key", 'x');
  RebuildDirectory();
  files->freeBytes = -1;
  EXPECT_TRUE(watch.AllSeen());
  EXPECT_EQ(ReadStationFile("PACSAT.DIR"), original);
  EXPECT_EQ(ReadStationFile("PACSAT.BAK"), "older backup");
  EXPECT_FALSE(StationFileExists("PACSAT.TMP"));
  EXPECT_EQ(LastMonitorCommand(), "mon on");
}

// The missing file is noticed before the prompt, so no key is read, yet monitoring is still
// switched back on.
TEST_F(RebuildTest, MissingFileIsReported) {
  probe.When("not found", [] { EXPECT_EQ(CellText(7, 9, 28), "*** PACSAT.DIR not found ***"); });
  RebuildDirectory();
  EXPECT_TRUE(probe.AllSeen());
  EXPECT_FALSE(StationFileExists("PACSAT.TMP"));
  EXPECT_EQ(terminal.keysRead, 0u);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
}

}  // namespace

/*
 * Checks how a directory entry becomes one fixed-width line and where that line goes. The flag of
 * ShowListingLine separates live lines from review lines: live ones go to the screen, the
 * scroll-back and, while the echo is on, the printer, while review lines go to the scroll-back
 * alone. The stamp and printer tests follow global flags that such a call reads and may clear.
 */
#include "store/listing.h"

#include <gtest/gtest.h>

#include "console/command_keys.h"
#include "console/scrollback.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/settings.h"
#include "store/directory_test_support.h"
#include "store/stamps.h"
#include "store/time_conv.h"
#include "support/station_fixture.h"

namespace {

using namespace directory_test;

class ListingTest : public StationFixture {};

TEST_F(ListingTest, ColumnsAndHighlight) {
  struct Case {
    const char* name;
    const char* myCallsign;
    DirectoryEntry entry;
    const char* line;
    TextAttribute attribute;
  };
  auto entry = [](int32_t number, int32_t size, const char* to, const char* from, int32_t time,
                  const char* title, int32_t read) {
    DirectoryEntry e;
    e.fileNumber = number;
    e.fileSize = size;
    e.destination = to;
    e.source = from;
    e.uploadTime = time;
    e.title = title;
    e.downloadCount = read;
    return e;
  };
  // The columns are 7, 8, 7, 7, 10, 12, 22 and 3 wide, 76 in all. A value that fills its column
  // leaves no gap, as with the size 12345678, and a longer file number loses its last digit:
  // 0x12345678 shows as 1234567, and the 1 after it is the size.
  Case cases[] = {
      {"empty addresses", "N0CALL", entry(0x1A2B, 1234, "", "", 0, "Title", 3),
       "1A2B   1234    NONE   NONE   00:00:00  01-Jan-1970 Title                 3  ", 0x0F},
      {"to me", "N0CALL", entry(0x3F, 80, "N0CALL", "K1ABC", 662688000, "Hi", 0),
       "3F     80      N0CALL K1ABC  00:00:00  01-Jan-1991 Hi                    0  ", 0x70},
      {"seven-letter callsign never matches", "N0CALL1",
       entry(0x3F, 80, "N0CALL", "K1ABC", 662688000, "Hi", 0),
       "3F     80      N0CALL K1ABC  00:00:00  01-Jan-1991 Hi                    0  ", 0x0F},
      {"lower-case callsign never matches", "n0call",
       entry(0x3F, 80, "N0CALL", "K1ABC", 662688000, "Hi", 0),
       "3F     80      N0CALL K1ABC  00:00:00  01-Jan-1991 Hi                    0  ", 0x0F},
      {"shorter callsign", "G8TZ", entry(0x3F, 80, "G8TZ", "K1ABC", 662688000, "Hi", 0),
       "3F     80      G8TZ   K1ABC  00:00:00  01-Jan-1991 Hi                    0  ", 0x70},
      {"21-character title, file 0", "N0CALL",
       entry(0, 5, "ALL", "K1ABC", 662688000, "ABCDEFGHIJKLMNOPQRSTU", 255),
       "0      5       ALL    K1ABC  00:00:00  01-Jan-1991 ABCDEFGHIJKLMNOPQRSTU 255", 0x0F},
      {"eight-digit size", "N0CALL", entry(0xABCDEF, 12345678, "ALL", "K1ABC", 0, "", 0),
       "ABCDEF 12345678ALL    K1ABC  00:00:00  01-Jan-1970                       0  ", 0x0F},
      {"big file number", "N0CALL", entry(0x12345678, 1, "ALL", "K1ABC", 0, "", 0),
       "12345671       ALL    K1ABC  00:00:00  01-Jan-1970                       0  ", 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ListingLineAttribute compares this with the destination and highlights only an exact match.
    // The decoder keeps addresses in upper case and at most six characters long, so N0CALL1 and
    // n0call cannot match.
    gSettings.myCallsign = c.myCallsign;
    EXPECT_EQ(ListingLineText(c.entry), c.line);
    EXPECT_EQ(ListingLineText(c.entry).size(), kListingLineLength);
    EXPECT_EQ(ListingLineAttribute(c.entry), c.attribute);
  }
}

TEST_F(ListingTest, LiveLineGoesToScreenAndScrollback) {
  // Differs from both listing attributes, 0x0F and 0x70, so the check after the call shows that it
  // was put back.
  gConsole.attribute = 0x02;
  DirectoryEntry e = Entry(0x21, 0, 10, "To me");
  e.destination = "N0CALL";
  GotoXY(1, 5);
  ShowListingLine(e, true);
  EXPECT_EQ(gConsole.attribute, 0x02);  // put back
  EXPECT_EQ(WhereY(), 6);
  std::string line = ListingLineText(e);
  EXPECT_EQ(CellText(1, 5, 76), line);
  EXPECT_EQ(VideoCell(1, 5).attribute, 0x70);
  EXPECT_EQ(VideoCell(76, 5).attribute, 0x70);
  ASSERT_EQ(gScrollback.available, 1);
  // The text fills cells 1 to 76, so cell 77 holds the carriage return, still highlighted, and
  // cell 78 lies beyond the line.
  const ScreenCell* cells = gScrollback.ring[ScrollbackSlot(1)];
  EXPECT_EQ(cells[1].character, '2');
  EXPECT_EQ(cells[77].character, 13);
  EXPECT_EQ(cells[77].attribute, 0x70);
  EXPECT_EQ(cells[78].attribute, 0x00);

  // Listed for the review: scroll-back only.
  ShowListingLine(Entry(0x22, 0), false);
  EXPECT_EQ(gScrollback.available, 2);
  EXPECT_FALSE(ScreenShows("22     100"));
}

TEST_F(ListingTest, OnlyTheFirstLineAfterASelectIsTheListedStamp) {
  RequestStamp = LongToBytes(5);
  ShowListingLine(Entry(1, 111), false);
  EXPECT_EQ(ListedStamp, "");
  // The flag works once: the line with 222 takes it down, so 333 does not replace the stamp, and
  // 111 came before it was set.
  CaptureRequestStamp = true;
  ShowListingLine(Entry(2, 222), true);
  ShowListingLine(Entry(3, 333), true);
  EXPECT_EQ(ListedStamp, LongToBytes(222));
  EXPECT_EQ(RequestStamp, LongToBytes(5)) << "the request's stamp waits for the whole list";
  EXPECT_FALSE(CaptureRequestStamp);
}

TEST_F(ListingTest, PrinterEcho) {
  files->printerReady = true;
  printerEcho = true;
  ShowListingLine(Entry(1, 0), true);
  ShowListingLine(Entry(2, 0), false);  // review lines are never printed
  EXPECT_EQ(files->printed, ListingLineText(Entry(1, 0)) + "\r\n");
  EXPECT_TRUE(printerEcho);
}

TEST_F(ListingTest, PrinterNotReadyEndsTheEcho) {
  files->printerReady = false;
  printerEcho = true;
  // Puts the field on the screen first, so that its removal can be seen when the echo ends.
  ShowStatusField(50, 24, 1, 22, "PRN", 0x0A);
  ShowListingLine(Entry(1, 0), true);
  EXPECT_FALSE(printerEcho);
  EXPECT_EQ(CellText(50, 24, 3), "   ");
  EXPECT_EQ(VideoCell(50, 24).attribute, 0x0A);
  EXPECT_TRUE(ScreenShows("Printer Not Ready"));
  ShowListingLine(Entry(2, 0), true);
  std::string text = TerminalText();
  size_t first = text.find("Printer Not Ready");
  // The first failure switched the echo off, so the second line does not try the printer and
  // brings no second message.
  EXPECT_EQ(text.find("Printer Not Ready", first + 1), std::string::npos);
  // The message has a row of its own; the next listing line begins the row after it.
  std::string next = ListingLineText(Entry(2, 0));
  EXPECT_NE(text.find("\nPrinter Not Ready\n" + next.substr(0, 20)), std::string::npos) << text;
  EXPECT_EQ(gScrollback.available, 2);
  EXPECT_TRUE(files->printed.empty());
}

// A title made to attack the terminal that shows the saved listing or the printer: its
// escape sequences and other control characters arrive there only as visible marks, and the
// saved file is lines ended by CR LF.
TEST_F(ListingTest, SatelliteControlCharactersNeverReachTheSavedListingOrThePrinter) {
  DirectoryEntry entry = Entry(0x1A2B, 0);
  entry.title = "\x1b]0;x\a\x1b[2J\rCR\b";
  entry.source = "K1\x1b[m";
  files->printerReady = true;
  printerEcho = true;
  ShowListingLine(entry, true);
  ASSERT_TRUE(SaveScrollback("LIST.TXT"));

  EXPECT_NE(files->printed.find("K1?[m"), std::string::npos) << files->printed;
  EXPECT_NE(files->printed.find("?]0;x??[2J?CR?"), std::string::npos) << files->printed;
  std::string saved = ReadStationFile("LIST.TXT");
  EXPECT_NE(saved.find("K1?[m"), std::string::npos) << saved;
  for (const std::string& output : {files->printed, saved}) {
    for (size_t i = 0; i < output.size(); ++i) {
      uint8_t c = static_cast<uint8_t>(output[i]);
      // A CR or LF passes only as half of a CR LF pair; one standing alone fails, as do the other
      // bytes below 0x20 and 0x7F.
      bool lineEnd = (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') ||
                     (c == '\n' && i > 0 && output[i - 1] == '\r');
      EXPECT_TRUE(lineEnd || (c >= 0x20 && c != 0x7F)) << "byte " << i << " of " << output;
    }
  }
}

}  // namespace

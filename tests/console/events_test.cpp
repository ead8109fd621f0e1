// The event catalogue: each message's exact text, its line ends and where it leaves the
// cursor, in the terminal window or the window the caller opened.
#include "console/events.h"

#include <gtest/gtest.h>

#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/dos.h"
#include "support/platform_fixture.h"
#include "support/station_fixture.h"

namespace {

class EventsTest : public StationFixture {
 protected:
  void SetUp() override {
    StationFixture::SetUp();
    ClearWindow();
  }
  // Rows 1 to `rows` of the terminal area, trailing spaces removed.
  std::string Rows(int rows) const {
    std::string text = TerminalText();
    size_t end = 0;
    for (int i = 0; i < rows && end != std::string::npos; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
  }
};

struct EventCase {
  EventCode code;
  const char* argument;
  const char* rows;  // the terminal area's first rows afterwards
  int column;        // where the cursor is left
  int row;
};

TEST_F(EventsTest, CatalogueTexts) {
  gSession.serverVersion = 3;
  const EventCase cases[] = {
      {1, "09:41:42  06-Mar-2018",
       "Logged in at 09:41:42  06-Mar-2018\nFILE TRANSFER protocol server version 3\n", 1, 3},
      {3, "", "Requesting directory.\n", 1, 2},
      {4, "", "Successful Directory Request\n", 1, 2},
      {50, "MSG.OUT", "Initiating upload of <MSG.OUT>\n", 1, 2},
      {55, "", "Upload successful.\n", 1, 2},
      {90, "ZZ.PDL", "WARNING: file_name <ZZ.PDL> is corrupt.\n", 1, 2},
      {91, "", "No <xxxxxx.out> files to upload.\n", 1, 2},
      {100, "", "Printer Not Ready\n", 1, 2},
      {102, "", "Disk drive is not ready.\n", 1, 2},
      {7, "anything", "\n", 1, 1},
      {999, "anything", "\n", 1, 1},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.code);
    ClearWindow();
    ShowEvent(c.code, c.argument);
    int lines = 0;
    for (const char* p = c.rows; *p != '\0'; ++p) lines += *p == '\n';
    EXPECT_EQ(Rows(lines), c.rows);
    EXPECT_EQ(WhereX(), c.column);
    EXPECT_EQ(WhereY(), c.row);
  }
}

// The disk message keeps its text; the system's reason for the failed file operation follows
// on a line of its own, and only while that failure is the last file operation's.
TEST_F(EventsTest, DiskMessageGivesTheSystemsReasonOnTheLineBelow) {
  ByteFile partial;
  ASSERT_EQ(OpenOrCreateByteFile(partial, "1A2B.PDL"), kFileOk);
  files->freeBytes = 0;
  ASSERT_EQ(WriteFileByte(partial, 0x55), kFileOk);
  ASSERT_NE(FlushByteFile(partial), kFileOk);
  ShowEvent(kDiskNotReadyEvent);
  EXPECT_EQ(Rows(3), "Disk drive is not ready.\n1A2B.PDL: No space left on device\n\n");
  EXPECT_EQ(WhereY(), 3);

  (void)CloseByteFile(partial);
  ClearWindow();
  ShowEvent(kDiskNotReadyEvent);
  EXPECT_EQ(Rows(2), "Disk drive is not ready.\n\n");
}

TEST_F(EventsTest, SelectionLabelFollowsTheSelectionKind) {
  const struct {
    bool all, personal, bulletin;
    const char* rows;
  } cases[] = {
      {true, false, false, "Selecting: ALL FILES\nSelected: 12 files\n"},
      {false, true, false, "Selecting: PERSONAL\nSelected: 12 files\n"},
      {false, false, true, "Selecting: BULLETIN\nSelected: 12 files\n"},
      {false, false, false, "Selecting: Selected: 12 files\n"},  // Search: no label
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    ClearWindow();
    gSession.selectAll = c.all;
    gSession.selectPersonal = c.personal;
    gSession.selectBulletin = c.bulletin;
    gSession.selectSearch = !(c.all || c.personal || c.bulletin);
    ShowEvent(5, "12");
    int lines = c.all || c.personal || c.bulletin ? 2 : 1;
    EXPECT_EQ(Rows(lines), c.rows);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), lines + 1);
  }
}

TEST_F(EventsTest, InitiatingDownloadLeavesTheCursorOnTheReceivedCount) {
  const struct {
    int32_t size;
    const char* offset;
    const char* received;
  } cases[] = {{0, "File Offset: 0x0", "Received: 0          Bytes."},
               {4660, "File Offset: 0x001234", "Received: 4660          Bytes."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearWindow();
    WriteString("before");
    WriteLine();
    gSession.downloadOffset = c.size;
    ShowEvent(80, "0x001A2B");
    EXPECT_EQ(Rows(4), "before\nInitiating Download of <0x001A2B>\n" + std::string(c.offset) +
                           "\n" + c.received + "\n");
    EXPECT_EQ(WhereX(), 11);
    EXPECT_EQ(WhereY(), 4);
  }
  // The next output continues at column 11 of the count's line.
  WriteString("4661");
  EXPECT_EQ(ScreenRow(4).substr(0, 30), "Received: 4661          Bytes.");
}

TEST_F(EventsTest, ConnectedClearsTheWindowFirstAndSounds) {
  for (int i = 0; i < 30; ++i) WriteLine("earlier output " + std::to_string(i));
  int bells = terminal.bells;
  ShowEvent(30, "PACSAT-12");
  EXPECT_EQ(Rows(3), "### CONNECTED to Microsat: PACSAT-12\n\n\n");
  EXPECT_FALSE(ScreenShows("earlier output"));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_GT(terminal.bells, bells);
}

TEST_F(EventsTest, SatellitePromptIsWrittenInsideTheOpenWindow) {
  OpenModeWindow("CHANGE SATELLITE");
  ShowEvent(92);
  // The mode window's interior begins at screen column 6, row 8.
  EXPECT_EQ(ScreenRow(9).substr(6, 25), "Satellite? (CR to Quit): ");
  EXPECT_EQ(WhereX(), 27);
  EXPECT_EQ(WhereY(), 2);
  CloseModeWindow();
  EXPECT_FALSE(ScreenShows("Satellite?"));
}

}  // namespace

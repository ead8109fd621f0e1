/*
 * Drives the directory request of a station from both ends: the bytes of the select command, the
 * exchange with a simulated server, and the dialog that starts it. In the exchange a select
 * response sets how many headers to expect, directory commands fetch blocks until that many have
 * arrived whole, and the stamp of the first header listed then goes to the stamp file and into the
 * next select. A list that falls short leaves the stamp at its old value, so the same files are
 * asked for again. The tests share global session state, so a helper sets the flags and the stamp
 * before a response or block is fed in.
 */
#include "ftl0/directory_request.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ftl0/selection_expression.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "shell/settings.h"
#include "store/directory_test_support.h"
#include "store/header_decoder.h"
#include "store/stamps.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"
#include "support/station_fixture.h"
#include "tnc/link_monitor.h"

namespace {

using namespace directory_test;

// The fixture's clock starts here. Stamps taken from the clock are compared with a tolerance of a
// second or two, because the clock may move on while a test runs.
constexpr int64_t kNow = 1700000000;

// The loop variable is unsigned so that bytes from 0x80 up give a valid index: 0x90 becomes "90",
// where a negative char shifted right would index before the table.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// The length is given explicitly because the string holds zero bytes; without it the constructor
// would stop after 04 0F. The packet is a length of 4, the type 0x0F and four zero bytes.
const std::string kDirectoryCommand("\x04\x0F\x00\x00\x00\x00", 6);

TEST(SelectionExpression, BytesOfEachKind) {
  const std::string stamp = "\x5D\x4C\x3B\x2A";
  // In each expected packet the first byte counts what follows the type byte 0x10. For the
  // personal selection of N0CALL that is 0x16 = 22: 4 bytes before the text, 8 of "*n0call*", 8
  // for the stamp part, then 01 00. The pattern goes out in lower case between asterisks.
  struct Case {
    SelectionKind kind;
    const char* pattern;
    const char* packet;
  } cases[] = {
      {SelectionKind::kAll, "", "09 10 90 12 00 04 5D 4C 3B 2A 00"},
      {SelectionKind::kBulletin, "", "12 10 84 14 00 04 61 6C 6C 2A 90 12 00 04 5D 4C 3B 2A 01 00"},
      {SelectionKind::kPersonal, "N0CALL",
       "16 10 84 14 00 08 2A 6E 30 63 61 6C 6C 2A 90 12 00 04 5D 4C 3B 2A 01 00"},
      {SelectionKind::kPersonal, "N0CALL-5",
       "18 10 84 14 00 0A 2A 6E 30 63 61 6C 6C 2D 35 2A 90 12 00 04 5D 4C 3B 2A 01 00"},
      {SelectionKind::kSearch, "G8tz",
       "14 10 84 14 00 06 2A 67 38 74 7A 2A 90 12 00 04 5D 4C 3B 2A 01 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packet);
    ShortString expression;
    ASSERT_TRUE(BuildSelectionExpression(c.kind, stamp, c.pattern, expression));
    EXPECT_EQ(Hex(SelectCommandPacket(expression)), c.packet);
  }
}

// With 64 characters the expression is 4 + 66 (the pattern and its two asterisks) + 8 for the
// stamp part + 2 closing bytes = 80. One more character would make 81, so the build must report
// failure rather than cut the pattern.
TEST(SelectionExpression, LongestPatternFitsInEightyBytes) {
  ShortString expression;
  ASSERT_TRUE(
      BuildSelectionExpression(SelectionKind::kSearch, "abcd", std::string(64, 'x'), expression));
  EXPECT_EQ(expression.size(), 80u);
  // The closing bytes are checked because a truncated expression could still be 80 long yet have
  // lost its end. The length 2 is needed to keep the zero byte in the expected string.
  EXPECT_EQ(expression.substr(expression.size() - 2), std::string("\x01\x00", 2));
  EXPECT_FALSE(
      BuildSelectionExpression(SelectionKind::kSearch, "abcd", std::string(65, 'x'), expression));
  EXPECT_FALSE(
      BuildSelectionExpression(SelectionKind::kPersonal, "abcd", std::string(65, 'x'), expression));
}

class DirectoryRequestTest : public WatchedStation {
 protected:
  DirectoryRequestTest() : WatchedStation(kNow) {}
  // A test may finish with the directory file still open, as one that stops after the select
  // response does, so the files are closed before the base class takes the station down.
  void TearDown() override {
    CloseTransferFiles();
    WatchedStation::TearDown();
  }

  // Puts the session where it stands just after its select went out, without dialog or login. The
  // member pointer picks the selection flag. The select itself is discarded, so a later
  // TakeTransmitted shows just the station's reaction to what the server sends.
  void StartSession(bool SessionState::*kind, int32_t stamp) {
    gSession.directoryRequested = true;
    gSession.*kind = true;
    RequestStamp = LongToBytes(stamp);
    SendSelectCommand();
    TakeTransmitted();
  }

  // The count travels low byte first: 3 is sent as 03 00.
  void SelectResponse(uint16_t selected) {
    uint8_t info[2] = {static_cast<uint8_t>(selected & 0xFF), static_cast<uint8_t>(selected >> 8)};
    HandleSelectResponse(info, 2);
  }

  // One whole server block, data followed by its end. The decision to ask for more, select again
  // or disconnect shows up after the end, so a test that needs a block cut short calls
  // HandleDirectoryData alone.
  void Block(const std::string& bytes) {
    HandleDirectoryData(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    HandleDirectoryDataEnd();
  }

  int32_t StampIn(const std::string& name) {
    int32_t value = 0;
    EXPECT_TRUE(ReadStampFile(name, value));
    return value;
  }

  // Builds the select expected for the kind now set in the session, so the flag must still be set
  // when this is called. The pattern is empty, which suits the all and bulletin kinds; a personal
  // or search selection would need its text.
  std::string Select(int32_t stamp) {
    ShortString expression;
    EXPECT_TRUE(
        BuildSelectionExpression(CurrentSelectionKind(), LongToBytes(stamp), "", expression));
    return SelectCommandPacket(expression);
  }

  size_t Count(const std::string& text) {
    std::string all = TerminalText();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  // Returns the text from the last "mon " up to its carriage return, or an empty string if there
  // was none. The dialog tests use it to see that monitoring is on again when the dialog has been
  // left.
  std::string LastMonitorCommand() {
    std::string sent = serial.Transmitted();
    size_t at = sent.rfind("mon ");
    if (at == std::string::npos) return "";
    return sent.substr(at, sent.find('\r', at) - at);
  }
};

TEST_F(DirectoryRequestTest, SelectCommandCarriesTheStampAndArmsTheCapture) {
  gSession.selectAll = true;
  RequestStamp = std::string("\x5D\x4C\x3B\x2A");
  SendSelectCommand();
  EXPECT_EQ(Hex(TakeTransmitted()), "09 10 90 12 00 04 5D 4C 3B 2A 00");
  EXPECT_TRUE(CaptureRequestStamp);
}

TEST_F(DirectoryRequestTest, BlocksUntilEverySelectedHeaderHasArrived) {
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(3);
  EXPECT_EQ(TakeTransmitted(), kDirectoryCommand);
  EXPECT_NE(TerminalText().find("Selected: 3 files"), std::string::npos);
  EXPECT_NE(TerminalText().find("Requesting directory."), std::string::npos);
  EXPECT_TRUE(gTransferFiles.directoryOpen);

  // Two of three headers have come, so the same directory command goes out again and success is
  // not yet announced.
  Block(UserHeader(0x501, 3000) + UserHeader(0x502, 2000));
  EXPECT_EQ(TakeTransmitted(), kDirectoryCommand);
  EXPECT_EQ(HeadersStarted, 2);
  EXPECT_EQ(Count("Successful Directory Request"), 0u);

  Block(UserHeader(0x503, 1000));
  EXPECT_EQ(Count("Successful Directory Request"), 1u);
  EXPECT_EQ(HeadersStarted, 0);
  EXPECT_FALSE(gTransferFiles.directoryOpen);
  EXPECT_EQ(StampIn("ORTIME.ALL"), 3000);  // the first header listed
  // A completed list is followed at once by a new select from the stamp just stored, 3000, with
  // the capture armed again for the first header of the next list.
  EXPECT_EQ(Hex(TakeTransmitted()), Hex(Select(3000)));
  EXPECT_TRUE(CaptureRequestStamp);
  std::vector<DirectoryEntry> stored = Entries(ReadStationFile("PACSAT.DIR"));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].fileNumber, 0x503);

  // The next select finds nothing: the session ends.
  SelectResponse(0);
  EXPECT_EQ(Count("Select List Empty"), 1u);
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
  EXPECT_NEAR(StampIn("ORTIME.ALL"), kNow, 2);
}

TEST_F(DirectoryRequestTest, EmptySelectWritesTheClockStampOfTheKind) {
  WriteStationFile("ORTIME.MY", "00000005\r\n");
  StartSession(&SessionState::selectPersonal, 5);
  SelectResponse(0);
  // The clock is read after the response was handled, so it can be at most slightly later than the
  // stamp written. The checks below also require that the stamp in memory follows the file, that
  // the directory file is not created, and that another kind's stamp file is left alone.
  int32_t clockNow = ClockSeconds();
  EXPECT_NE(TerminalText().find("Select List Empty\n\n"), std::string::npos);
  EXPECT_NE(TakeTransmitted().find("Disconn\r"), std::string::npos);
  EXPECT_NEAR(StampIn("ORTIME.MY"), clockNow, 1);
  EXPECT_EQ(RequestStamp, LongToBytes(StampIn("ORTIME.MY")));
  EXPECT_FALSE(StationFileExists("PACSAT.DIR"));
  EXPECT_FALSE(StationFileExists("ORTIME.ALL"));
}

TEST_F(DirectoryRequestTest, MoreHeadersThanSelectedEndTheList) {
  StartSession(&SessionState::selectBulletin, 500);
  SelectResponse(1);
  TakeTransmitted();
  // Two headers against one selected: reaching or passing the count completes the list, and the
  // stamp is still that of the first header, 4000.
  Block(UserHeader(0x601, 4000) + UserHeader(0x602, 3000));
  EXPECT_EQ(Count("Successful Directory Request"), 1u);
  EXPECT_EQ(StampIn("ORTIME.BUL"), 4000);
  EXPECT_EQ(Hex(TakeTransmitted()), Hex(Select(4000)));
}

TEST_F(DirectoryRequestTest, BlockWithoutHeadersEndsTheSessionAndTheStampStays) {
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(3);
  TakeTransmitted();
  Block(UserHeader(0x701, 4000));
  EXPECT_EQ(TakeTransmitted(), kDirectoryCommand);
  Block("");
  // Two of the three never came: a stamp at 4000 would never ask for them again, and a select
  // at 500 would bring the same list.
  EXPECT_EQ(Count("Successful Directory Request"), 0u);
  EXPECT_EQ(Count("Directory incomplete: asked for again next time."), 1u);
  std::string sent = TakeTransmitted();
  EXPECT_NE(sent.find("Disconn\r"), std::string::npos);
  // 0x10 is the type byte of a select packet, as in 09 10 90 12; the directory command carries
  // 0x0F and the disconnect text holds no such byte, so its absence shows that no select was sent.
  EXPECT_EQ(sent.find('\x10'), std::string::npos);  // no select
  // No stamp file was written before this session, so the 500 read here is the request's own
  // stamp, put in the file when the session ended.
  EXPECT_EQ(StampIn("ORTIME.ALL"), 500);
}

TEST_F(DirectoryRequestTest, HeaderLeftOpenByAListCutShortIsNotContinuedByTheNextList) {
  const std::string newest = UserHeader(0xA01, 4000);
  // The cut moves through the header in steps of 7 from byte 3, so the list breaks off in
  // different parts of it. If the fragment were carried over, the next list's first bytes would be
  // taken as its continuation and 0xA01 would be lost or garbled.
  for (size_t cut = 3; cut < newest.size(); cut += 7) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    (void)EraseFile("PACSAT.DIR");
    // Without this, 0xA01 and 0xA02 would count as repeats of the previous round and would not be
    // stored in the fresh directory file.
    ClearSeenFileNumbers();
    StartSession(&SessionState::selectAll, 500);
    SelectResponse(2);
    HandleDirectoryData(reinterpret_cast<const uint8_t*>(newest.data()),
                        static_cast<int32_t>(cut));  // the link goes
    CloseTransferFiles();
    // The next pass: a new select and its list, from the newest header on.
    StartSession(&SessionState::selectAll, 500);
    SelectResponse(2);
    Block(newest + UserHeader(0xA02, 3000));
    std::vector<DirectoryEntry> stored = Entries(ReadStationFile("PACSAT.DIR"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].fileNumber, 0xA01);
    EXPECT_EQ(stored[0].uploadTime, 4000);
    EXPECT_EQ(stored[1].fileNumber, 0xA02);
    EXPECT_EQ(StampIn("ORTIME.ALL"), 4000);
    CloseTransferFiles();
  }
}

TEST_F(DirectoryRequestTest, SessionThatEndsBeforeItsSelectKeepsTheStamp) {
  ASSERT_TRUE(WriteStampFile("ORTIME.ALL", 500));
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(2);
  Block(UserHeader(0xB01, 4000));  // one of two: the list is cut short
  KeepDirectoryStamp();
  EXPECT_EQ(StampIn("ORTIME.ALL"), 500);
  // A later session that ends before its select (no login, say): the link came up afresh.
  ResetHeaderCounts();
  // Zero headers started against zero selected leaves nothing outstanding, which could pass for a
  // complete list. The 4000 seen in the earlier list must still not reach the stamp file.
  gSession.filesSelected = 0;
  KeepDirectoryStamp();
  EXPECT_EQ(StampIn("ORTIME.ALL"), 500) << "nothing of the earlier list counts";
}

TEST_F(DirectoryRequestTest, HeaderTheDiskCouldNotKeepEndsTheSessionAndTheStampStays) {
  ASSERT_TRUE(WriteStampFile("ORTIME.ALL", 500));
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(2);
  TakeTransmitted();
  // A record takes 74 bytes, so the first leaves 10 free and the second fails. Setting -1
  // afterwards lifts the limit.
  files->freeBytes = 74 + 10;  // room for the first record, not the second
  Block(UserHeader(0x801, 4000) + UserHeader(0x802, 3000));
  files->freeBytes = -1;
  EXPECT_EQ(Count("Successful Directory Request"), 0u);
  EXPECT_EQ(Count("Disk drive is not ready."), 1u);
  EXPECT_EQ(TakeTransmitted().find('\x10'), std::string::npos);  // no select
  EXPECT_EQ(StampIn("ORTIME.ALL"), 500);
  std::vector<int32_t> stored;
  for (const DirectoryEntry& e : Entries(ReadStationFile("PACSAT.DIR"))) {
    stored.push_back(e.fileNumber);
  }
  EXPECT_EQ(stored, (std::vector<int32_t>{0x801}));
  EXPECT_EQ(ReadStationFile("PACSAT.DIR").size(), 74u) << "no part of the record that failed";
  // The header that was not kept is no repeat when it comes again.
  EXPECT_FALSE(CheckDuplicate(0x802));
  EXPECT_TRUE(CheckDuplicate(0x801));
}

// A header changed on the line (its checksum does not hold) makes the list one not received
// whole, whichever header it was: the stamp stays, and the next request asks again.
TEST_F(DirectoryRequestTest, HeaderThatArrivedDamagedLeavesTheStampWhereItWas) {
  auto header = [](uint32_t number, uint32_t uploadTime, bool damaged) {
    std::string bytes = SealedHeader(UserItems(number, uploadTime));
    if (damaged) bytes[5] = static_cast<char>(bytes[5] ^ 0x80);  // the file number's first byte
    return bytes;
  };
  // An intact header is stored even when its neighbour is damaged; just the stamp is held back.
  // Both positions are tried because the stamp comes from the first header, while the loss of the
  // older one would otherwise go unnoticed behind it.
  struct Case {
    const char* name;
    bool newestDamaged, olderDamaged;
    std::vector<int32_t> stored;
  } cases[] = {
      {"the newest", true, false, {0xC02}},
      {"the older", false, true, {0xC01}},
      {"both", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)EraseFile("PACSAT.DIR");
    ClearSeenFileNumbers();
    // The messages are counted in the terminal's text, so what the previous case printed has to go
    // first.
    ClearWindow();
    ASSERT_TRUE(WriteStampFile("ORTIME.ALL", 500));
    StartSession(&SessionState::selectAll, 500);
    SelectResponse(2);
    TakeTransmitted();
    Block(header(0xC01, 4000, c.newestDamaged) + header(0xC02, 3000, c.olderDamaged));
    EXPECT_EQ(Count("Successful Directory Request"), 0u);
    EXPECT_EQ(Count("Directory incomplete: asked for again next time."), 1u);
    const std::string sent = TakeTransmitted();
    EXPECT_EQ(sent.find('\x10'), std::string::npos);  // no select
    EXPECT_NE(sent.find("Disconn\r"), std::string::npos);
    EXPECT_EQ(StampIn("ORTIME.ALL"), 500);
    std::vector<int32_t> stored;
    for (const DirectoryEntry& e : Entries(ReadStationFile("PACSAT.DIR"))) {
      stored.push_back(e.fileNumber);
    }
    EXPECT_EQ(stored, c.stored);
    // Each case ends in a disconnect, so the ending mark is cleared before the next one starts a
    // session.
    gSession.sessionEnding = false;
  }
}

TEST_F(DirectoryRequestTest, HeadersSplitAcrossBlocksAreAllWaitedFor) {
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(3);
  TakeTransmitted();
  std::string second = UserHeader(0x902, 2000);
  std::string third = UserHeader(0x903, 1000);
  // The second block neither begins nor completes a header, yet it holds data and must not be
  // treated like an empty block, which ends the session. After the third block all three headers
  // have begun, but the last has just 20 bytes, so counting begun headers alone would finish too
  // early. The cuts need headers longer than 60 bytes.
  const std::string blocks[] = {
      UserHeader(0x901, 3000) + second.substr(0, 30),
      second.substr(30, 30),                    // only the middle of a header
      second.substr(60) + third.substr(0, 20),  // the last header begins
  };
  for (const std::string& block : blocks) {
    Block(block);
    EXPECT_EQ(TakeTransmitted(), kDirectoryCommand) << "the list goes on";
  }
  EXPECT_EQ(Count("Successful Directory Request"), 0u);
  Block(third.substr(20));
  EXPECT_EQ(Count("Successful Directory Request"), 1u);
  std::vector<int32_t> stored;
  for (const DirectoryEntry& e : Entries(ReadStationFile("PACSAT.DIR"))) {
    stored.push_back(e.fileNumber);
  }
  EXPECT_EQ(stored, (std::vector<int32_t>{0x901, 0x902, 0x903}));
  EXPECT_EQ(StampIn("ORTIME.ALL"), 3000);
  EXPECT_EQ(Hex(TakeTransmitted()), Hex(Select(3000)));
}

TEST_F(DirectoryRequestTest, SelectedFilesThatNeverComeEndTheSession) {
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(2);
  TakeTransmitted();
  // With no header at all the operator gets a different message from the one for a list that began
  // and fell short.
  Block("");  // nothing listed since the select: asking again would get the same answer
  EXPECT_EQ(Count("Successful Directory Request"), 0u);
  EXPECT_EQ(Count("No directory headers received."), 1u);
  std::string sent = TakeTransmitted();
  EXPECT_NE(sent.find("Disconn\r"), std::string::npos);
  EXPECT_EQ(sent.find('\x10'), std::string::npos);  // no select
  EXPECT_EQ(StampIn("ORTIME.ALL"), 500);
}

TEST_F(DirectoryRequestTest, ShortSelectResponseReadsMissingBytesAsZero) {
  StartSession(&SessionState::selectAll, 500);
  // The high byte is absent, so the count must come out as 0x0002 and not pick up whatever lies
  // beyond the buffer.
  uint8_t info[1] = {2};
  HandleSelectResponse(info, 1);
  EXPECT_EQ(gSession.filesSelected, 2);
}

TEST_F(DirectoryRequestTest, DirectoryFileThatCannotBeOpenedIsReported) {
  // A folder under the directory file's name makes opening it fail. The message is expected once
  // over the response and the block together, and the header is still shown though it cannot be
  // stored.
  std::filesystem::create_directory(folder + "/PACSAT.DIR");
  StartSession(&SessionState::selectAll, 500);
  SelectResponse(1);
  EXPECT_FALSE(gTransferFiles.directoryOpen);
  Block(UserHeader(0x801, 4000));
  EXPECT_EQ(Count("Disk drive is not ready."), 1u);
  EXPECT_EQ(Count("801    3049"), 1u);  // still listed
}

// ---------------------------------------------------------------------------------------
// The dialog.

TEST_F(DirectoryRequestTest, EscapeRequestsNothing) {
  // The checks run while the prompt is on the screen, since the dialog's window is gone once
  // RequestDirectory returns. AllSeen then confirms that they ran at all.
  watch.When("[A]ll, [B]ulletin, [P]ersonal, [S]earch (CR to ALL): ", [] {
    EXPECT_NE(ScreenRow(7).find(" Mode: DIRECTORY REQUEST "), std::string::npos);
    EXPECT_EQ(CellText(7, 9, 10), "[A]ll, [B]");
  });
  terminal.PressWhenShown("[A]ll", keys::kEscape);
  RequestDirectory();
  EXPECT_TRUE(watch.AllSeen());
  EXPECT_FALSE(gSession.directoryRequested);
  EXPECT_FALSE(gLinkState.connectRequested);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
  EXPECT_EQ(serial.Transmitted().find("connect"), std::string::npos);
  EXPECT_FALSE(ScreenShows("DIRECTORY REQUEST"));
}

TEST_F(DirectoryRequestTest, KeysChooseTheKindAndItsStamp) {
  struct Case {
    KeyCode key;
    bool SessionState::*flag;
    const char* stampFile;
  } cases[] = {{'b', &SessionState::selectBulletin, "ORTIME.BUL"},
               {'P', &SessionState::selectPersonal, "ORTIME.MY"},
               {'a', &SessionState::selectAll, "ORTIME.ALL"},
               {keys::kEnter, &SessionState::selectAll, "ORTIME.ALL"},
               {keys::kF1, &SessionState::selectAll, "ORTIME.ALL"},
               {'x', &SessionState::selectAll, "ORTIME.ALL"}};
  // Each case gets its own stamp, 0x101 for the first up to 0x106 for the last, so a value left
  // from an earlier case cannot match. The last three keys show that Enter and keys without a
  // meaning here fall back to ALL.
  int32_t stamp = 0x100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stampFile);
    ResetSessionState();
    ResetLinkState();
    ASSERT_TRUE(WriteStampFile(c.stampFile, ++stamp));
    gSession.selectSearch = true;  // cleared when the dialog opens
    terminal.PressWhenShown("[A]ll", c.key);
    TakeTransmitted();
    RequestDirectory();
    EXPECT_TRUE(gSession.*c.flag);
    // The flags are added as numbers: a sum of 1 means the chosen flag is the sole one set, and
    // that the search flag set above was cleared.
    EXPECT_EQ(gSession.selectAll + gSession.selectBulletin + gSession.selectPersonal +
                  gSession.selectSearch,
              1);
    EXPECT_EQ(RequestStamp, LongToBytes(stamp));
    EXPECT_TRUE(gSession.directoryRequested);
    EXPECT_TRUE(gLinkState.connectRequested);
    std::string sent = TakeTransmitted();
    EXPECT_LT(sent.rfind("mon on"), sent.find("connect PACSAT-12\r"));
  }
}

TEST_F(DirectoryRequestTest, MissingStampFileIsCreatedWithTheClock) {
  terminal.PressWhenShown("[A]ll", 'B');
  RequestDirectory();
  EXPECT_NEAR(StampIn("ORTIME.BUL"), kNow, 2);
  // Compared with the file rather than with kNow, so the request and the file must agree exactly
  // even if the clock has moved.
  EXPECT_EQ(RequestStamp, LongToBytes(StampIn("ORTIME.BUL")));
}

TEST_F(DirectoryRequestTest, SearchArgument) {
  ASSERT_TRUE(WriteStampFile("ORTIME.ALL", 77));
  terminal.PressWhenShown("[A]ll", 's');
  // 65 characters are refused and the prompt accepts another try, matching the limit of 64 in
  // BuildSelectionExpression. The argument is kept as typed, "G8"; lower case comes when the
  // packet is built. A search uses the stamp of ORTIME.ALL.
  TypeWhenShown(terminal, "Enter Search Argument (CR to quit): ", std::string(65, 'x') + "\r");
  TypeWhenShown(terminal, "Too long: at most 64 characters.", "G8\r");
  RequestDirectory();
  EXPECT_TRUE(terminal.ScriptDone());
  EXPECT_TRUE(gSession.selectSearch);
  EXPECT_EQ(gSession.searchArgument, "G8");
  EXPECT_EQ(RequestStamp, LongToBytes(77));
  EXPECT_TRUE(gSession.directoryRequested);
}

TEST_F(DirectoryRequestTest, EmptySearchArgumentRequestsNothing) {
  terminal.PressWhenShown("[A]ll", 'S');
  TypeWhenShown(terminal, "Enter Search Argument", "\r");
  RequestDirectory();
  EXPECT_FALSE(gSession.directoryRequested);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
  EXPECT_EQ(serial.Transmitted().find("connect"), std::string::npos);
  // The stamp file would be created if missing, so its absence shows that the dialog was left
  // before any stamp was looked up.
  EXPECT_FALSE(StationFileExists("ORTIME.ALL"));
}

TEST_F(DirectoryRequestTest, CallsignTooLongForAPersonalSelectionIsRefused) {
  // One character over the pattern limit. The refusal has to come in the dialog, before
  // connecting, because no select could be built from this callsign once the link is up.
  gSettings.myCallsign = std::string(65, 'N');
  probe.When("Callsign too long for a personal selection.", [] {});
  terminal.PressWhenShown("[A]ll", 'p');
  RequestDirectory();
  EXPECT_TRUE(probe.AllSeen());
  EXPECT_FALSE(gSession.directoryRequested);
  EXPECT_FALSE(gSession.selectPersonal);
  EXPECT_EQ(LastMonitorCommand(), "mon on");
  EXPECT_EQ(serial.Transmitted().find("connect"), std::string::npos);
}

}  // namespace

// orblink list: its command line, its filters, the folder's state of each file, and the three
// output forms.
#include "cli/list_command.h"

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "store/listing.h"

namespace {

// Splits output for checks by row. std::getline drops the line end and yields nothing after a
// final one, so a header and four entries, each ended by a newline, give five strings, not six; an
// empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ListOptions, CommandLines) {
  const struct {
    std::vector<std::string> arguments;
    bool ok;
    const char* error;  // part of it
  } cases[] = {
      {{}, true, ""},
      {{"--to-me", "--bulletins", "--tsv"}, true, ""},
      {{"--since", "2026-02-28", "--title=keps", "--json"}, true, ""},
      {{"--satellite", "uo-22"}, true, ""},
      {{"--tsv", "--json"}, false, "do not go together"},
      {{"--tsv", "--tsv"}, false, "more than once"},
      {{"--since", "2026-02-29"}, false, "YYYY-MM-DD"},
      {{"--since", "2026-2-28"}, false, "YYYY-MM-DD"},
      {{"--since", "2026-02-28x"}, false, "YYYY-MM-DD"},
      {{"--since", "1969-12-31"}, false, "YYYY-MM-DD"},
      {{"--since"}, false, "needs a value"},
      {{"--title="}, false, "needs a value"},
      {{"--to-me=yes"}, false, "takes no value"},
      {{"--mine"}, false, "unknown option --mine"},
      {{"extra"}, false, "unexpected argument"},
      {{"--", "--tsv"}, false, "unexpected argument \"--tsv\""},
  };
  // Fresh options and a fresh error for each row, so nothing a refused command line left behind
  // can reach the next one.
  for (const auto& c : cases) {
    ListOptions options;
    std::string error;
    EXPECT_EQ(ParseListOptions(c.arguments, options, error), c.ok)
        << ::testing::PrintToString(c.arguments);
    // The error is matched by part only. An accepted row has "" here, and find("") succeeds at
    // position 0 in whatever string it gets, so for those rows this line demands nothing of the
    // error.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The table checks only acceptance, so one accepted line is also checked for the values it
  // stores. It mixes the --since=value form with the --satellite value form, and both must work.
  ListOptions options;
  std::string error;
  ASSERT_TRUE(
      ParseListOptions({"--since=2024-02-29", "--satellite", "uo-22", "--json"}, options, error));
  // A date stands for the first second of its day. 29 February is accepted here because 2024 is a
  // leap year, while the table refuses the same day in 2026.
  EXPECT_EQ(options.sinceTime, SecondsFromDate(2024, 2, 29, 0, 0, 0));
  // The satellite was given as uo-22, so the parser is expected to store it in capitals.
  EXPECT_EQ(options.satellite, "UO-22");
  EXPECT_EQ(options.format, ListFormat::kJson);
}

// Each row gives one directory entry and the answer expected from five option sets. The set named
// all joins to-me, since and title, but not bulletins, and an entry must pass every filter that is
// set. Entry 2 is addressed here and has the word, but day 9 is before the limit, so its last
// column is false.
TEST(ListFilter, EachFilterAndTheirSum) {
  ListOptions toMe, bulletins, since, title, all;
  toMe.toMe = bulletins.bulletins = since.since = all.toMe = all.since = true;
  // The limit is midnight at the start of 10 November, and the entries are uploaded at noon of the
  // day given. Day 10 therefore passes and day 9 does not.
  since.sinceTime = all.sinceTime = SecondsFromDate(2026, 11, 10, 0, 0, 0);
  title.titleWord = all.titleWord = "keps";
  const struct {
    DirectoryEntry entry;
    bool toMe, bulletins, since, title, all;
  } cases[] = {
      {Entry(1, "N0CALL", "Your KEPS", 10), true, false, true, true, true},
      {Entry(2, "N0CALL", "Old keps", 9), true, false, false, true, false},
      {Entry(3, "ALL", "Keplerian elements", 20), false, true, true, false, false},
      {Entry(4, "ALLEU", "keps", 20), false, true, true, true, false},
      {Entry(5, "N0CALL-3", "keps", 20), true, false, true, true, true},
      {Entry(6, "N0CAL", "keps", 20), false, false, true, true, false},
      {Entry(7, "XN0CALL", "keps", 20), false, false, true, true, false},
      {Entry(8, "", "", 20), false, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.fileNumber);
    // The station's own call is given in small letters and with a suffix on purpose. It must still
    // match N0CALL and N0CALL-3, but not N0CAL or XN0CALL, so the call without its suffix is
    // compared whole, not as a part of the text.
    EXPECT_EQ(ListFilterPasses(c.entry, toMe, "n0call-1"), c.toMe);
    // Both ALL and ALLEU count as bulletins, while an empty destination is neither a bulletin nor
    // addressed to this station.
    EXPECT_EQ(ListFilterPasses(c.entry, bulletins, "N0CALL"), c.bulletins);
    EXPECT_EQ(ListFilterPasses(c.entry, since, "N0CALL"), c.since);
    // The title word is found without regard to case: "keps" matches "Your KEPS". It does not
    // match "Keplerian elements", which shares only its first three letters.
    EXPECT_EQ(ListFilterPasses(c.entry, title, "N0CALL"), c.title);
    EXPECT_EQ(ListFilterPasses(c.entry, all, "N0CALL"), c.all);
  }
}

class ListCommandTest : public CliFixture {
 protected:
  // The override replaces the base class's SetUp, so that one has to be called by hand, and before
  // anything is written to the folder.
  void SetUp() override {
    CliFixture::SetUp();
    WriteConfiguration();
    // A repeated number (the first one met stays), files out of upload order, one title with
    // bytes that must not reach a terminal as they are.
    WriteDirectory("PACSAT.DIR", {Entry(0x1A2, "N0CALL", "Re: your upload", 12, 850),
                                  Entry(0x1A0, "ALL", "Keps this week", 3, 5400),
                                  Entry(0x1A2, "N0CALL", "a later copy", 14, 850),
                                  Entry(0x1A5, "W1AW", "Tab\there \x1B[2J\x9B", 20, 300),
                                  Entry(0x1B0, "N0CALL", "QSL", 25, 420)});
    // The four files give each state a row can have, with 1A5 left without one. A .DL file means
    // downloaded, a .PDL with bytes partial, an empty .PDL queued. 01A2.PDL has a leading zero and
    // must still be matched to 1A2, by number; XYZ.PDL belongs to no entry and must not disturb
    // the list.
    WriteStationFile("1A0.DL", "whole");
    WriteStationFile("01A2.PDL", std::string(120, 'p'));
    WriteStationFile("1B0.PDL", "");
    WriteStationFile("XYZ.PDL", "not a number");
  }
};

// The directory holds the days 12, 3, 14, 20 and 25, and the rows must come out as 3, 12, 20, 25.
// The day 14 entry repeats number 1A2 and is dropped, which leaves the header and four rows.
TEST_F(ListCommandTest, ColumnsInUploadOrderWithWhatTheFolderHolds) {
  ASSERT_EQ(Run("list", {}), kExitSuccess) << err;
  EXPECT_EQ(err, "");
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 5u) << out;
  EXPECT_EQ(lines[0], std::string(kListingColumnHeader) + "  Here");
  EXPECT_EQ(lines[1],
            ListingLineText(Entry(0x1A0, "ALL", "Keps this week", 3, 5400)) + "   downloaded");
  EXPECT_EQ(lines[2],
            ListingLineText(Entry(0x1A2, "N0CALL", "Re: your upload", 12, 850)) + "   partial 120");
  // Tab, ESC and the C1 control byte 0x9B (a CSI to some terminals) as the screen's glyphs.
  EXPECT_NE(lines[3].find("Tab○here ←[2J¢"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[3].find('\x1B'), std::string::npos);
  // With no file for 1A5 the last column stays empty, and the row ends in the blanks before it.
  EXPECT_TRUE(lines[3].ends_with("¢        2  ")) << "nothing of 1A5 is here: " << lines[3];
  EXPECT_TRUE(lines[4].ends_with("   queued"));
}

// The third configuration value, S, sorts by size with the smallest first: 300, 420, 850, 5400.
// Only the number column is compared, cut at the first tab, so the header row contributes the word
// "number".
TEST_F(ListCommandTest, SortBySizeFollowsTheConfiguration) {
  WriteConfiguration("N0CALL", "PACSAT-12", "S");
  ASSERT_EQ(Run("list", {"--tsv"}), kExitSuccess) << err;
  std::vector<std::string> numbers;
  for (const std::string& line : Lines(out)) numbers.push_back(line.substr(0, line.find('\t')));
  EXPECT_EQ(numbers, (std::vector<std::string>{"number", "1A5", "1B0", "1A2", "1A0"}));
}

TEST_F(ListCommandTest, TsvAndJsonForScripts) {
  ASSERT_EQ(Run("list", {"--to-me", "--tsv"}), kExitSuccess) << err;
  EXPECT_EQ(out,
            "number\tsize\tto\tfrom\tuploaded\ttitle\tread\there\tbytes_here\n"
            "1A2\t850\tN0CALL\tG3ABC\t2026-11-12T12:00:00Z\tRe: your upload\t2\tpartial\t120\n"
            "1B0\t420\tN0CALL\tG3ABC\t2026-11-25T12:00:00Z\tQSL\t2\tqueued\t0\n");

  // Out holds just the latest run's text, so it can be compared whole. The entry uploaded on 20
  // November itself is included. Control bytes in its title are already glyphs here, as in the
  // column form, so the JSON needs no escapes for them.
  ASSERT_EQ(Run("list", {"--json", "--since", "2026-11-20"}), kExitSuccess) << err;
  EXPECT_EQ(out,
            "[\n"
            "  {\"number\": \"1A5\", \"size\": 300, \"to\": \"W1AW\", \"from\": \"G3ABC\", "
            "\"uploaded\": \"2026-11-20T12:00:00Z\", \"title\": \"Tab○here ←[2J¢\", "
            "\"keywords\": \"\", \"read\": 2, \"here\": \"\", \"bytes_here\": 0},\n"
            "  {\"number\": \"1B0\", \"size\": 420, \"to\": \"N0CALL\", \"from\": \"G3ABC\", "
            "\"uploaded\": \"2026-11-25T12:00:00Z\", \"title\": \"QSL\", \"keywords\": \"\", "
            "\"read\": 2, \"here\": \"queued\", \"bytes_here\": 0}\n"
            "]\n");

  // A filter that matches nothing is still a success, and the output stays a valid JSON array for
  // a script to parse.
  ASSERT_EQ(Run("list", {"--json", "--title", "nothing like it"}), kExitSuccess);
  EXPECT_EQ(out, "[]\n");
}

TEST_F(ListCommandTest, JsonStringsAreEscaped) {
  // Replaces the directory that SetUp wrote, so this is the only entry. Its title has the two
  // printable characters JSON must escape, the quote and the backslash.
  WriteDirectory("PACSAT.DIR", {Entry(0x10, "ALL", "say \"hi\" \\ bye", 3)});
  ASSERT_EQ(Run("list", {"--json"}), kExitSuccess) << err;
  EXPECT_NE(out.find(R"("title": "say \"hi\" \\ bye")"), std::string::npos) << out;
}

// The steps build on each other: a directory is added, then the call is blanked, then the
// configuration is erased. Erasing comes last because the runs before it read that file.
TEST_F(ListCommandTest, UserErrorsAndBadCommandLines) {
  EXPECT_EQ(Run("list", {"--satellite", "UO-22"}), kExitUserError);
  EXPECT_EQ(err,
            "orblink list: UO.DIR not found: no directory of this satellite yet (F1 in "
            "the station)\n");
  EXPECT_EQ(out, "");

  WriteDirectory("UO.DIR", {Entry(0x10, "ALL", "Other satellite", 3)});
  ASSERT_EQ(Run("list", {"--satellite=uo-22", "--tsv"}), kExitSuccess) << err;
  EXPECT_NE(out.find("Other satellite"), std::string::npos);

  // An empty first value leaves MYCALL unset. The --to-me filter has nothing to compare with then,
  // so the command must refuse instead of printing an empty list.
  WriteConfiguration("");
  EXPECT_EQ(Run("list", {"--to-me"}), kExitUserError);
  EXPECT_EQ(err, "orblink list: --to-me needs MYCALL (line 11 of ORBLINK.CNF)\n");

  // A command line that cannot be parsed has its own exit code, apart from the one for a folder or
  // setting that is not ready, so scripts can tell them apart.
  EXPECT_EQ(Run("list", {"--bogus"}), kExitBadCommandLine);
  EXPECT_EQ(err, "orblink list: unknown option --bogus (see orblink list --help)\n");

  ASSERT_EQ(Run("list", {"--help"}), kExitSuccess);
  // Searching backwards from position 0 can match only there, so this checks that the output
  // starts with the usage text.
  EXPECT_EQ(out.rfind(kListUsage, 0), 0u) << out;

  ASSERT_TRUE(files->Erase("ORBLINK.CNF") == kFileOk);
  EXPECT_EQ(Run("list", {}), kExitUserError);
  EXPECT_EQ(err, "orblink list: ORBLINK.CNF not found: run it in the station folder\n");
}

}  // namespace

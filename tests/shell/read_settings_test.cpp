/*
 * Follows a configuration from one line of text to an accepted or refused station. SettingValue
 * cuts the value out of a line, StoreSetting converts it for a position, ReadSettings fills the
 * global gSettings from ORBLINK.CNF, and CheckSettings then names the first setting that cannot be
 * used. A setting is known by its position, not its name, so several tests are about what moves
 * the count. ReadSettings accepts even useless content; judging the values is left to
 * CheckSettings.
 */
#include "shell/read_settings.h"

#include <gtest/gtest.h>

#include "serial/serial_device_choice.h"
#include "shell/settings.h"
#include "support/platform_fixture.h"

namespace {

// gSettings outlives a test, so it is reset before, for a known start, and after, so that nothing
// leaks into other tests.
class ReadSettingsTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetSettings();
  }
  void TearDown() override {
    ResetSettings();
    PlatformFixture::TearDown();
  }
};

// A usable configuration for a UART at 0x3F8, one value per position.
const char* const kGoodLines[16] = {
    "BAUD=9600", "DATA BITS=8",  "PARITY=N",       "STOP BITS=1", "FLOW=H",      "PORT=$3F8",
    "IRQ=4",     "SNOW=N",       "DIRECT VIDEO=Y", "DEVICE=",     "CALL=dk0abc", "DIR=E",
    "HOURS=2",   "SAT=ao-16-12", "DCD=D",          "SORT=T",
};

// The last line gets a line end too; a caller that wants an unfinished last line appends it to the
// result.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A fresh copy per call, so a test can spoil one line and keep the rest usable. Position n is
// element n - 1.
std::vector<std::string> GoodLines() {
  return {std::begin(kGoodLines), std::end(kGoodLines)};
}

// A semicolon stops the value only until the next "=": in "A=B;C=D" B is taken, ";C=" skipped and
// D taken, giving "BD". An "=" met while taking is ordinary text, hence "B=C" from "A=B=C". Spaces
// are trimmed at the ends but kept inside, and a leading tab stays.
TEST(SettingValue, TakesWhatFollowsTheFirstEqualsUpToASemicolon) {
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"SPEED=9600;old value 4800", "9600"},
      {"=9600", "9600"},
      {"9600", ""},
      {"BAUD 9600", ""},
      {"A=B=C", "B=C"},
      {"A=B;C=D", "BD"},
      {"SPEED= 1200 ; slow", "1200"},
      {"X=a;b;c=d", "ad"},
      {";=a", "a"},
      {"X=", ""},
      {"X=  \r", ""},
      {"X=\tTAB ", "\tTAB"},
      {"X= inner  spaces ", "inner  spaces"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingValue(c.line), c.value) << c.line;
}

// The field of a position as text, so one table can check them all.
std::string FieldText(int position) {
  const Settings& s = gSettings;
  // An unset letter is code 0, which would print as nothing in a failure message, so it gets a
  // word.
  auto letter = [](char c) { return c == 0 ? std::string("none") : std::string(1, c); };
  switch (position) {
    case 1:
      return DecimalText(s.baudRate);
    case 2:
      return DecimalText(s.dataBits);
    case 3:
      return letter(s.parity);
    case 4:
      return DecimalText(s.stopBits);
    case 5:
      return letter(s.flowControl);
    case 6:
      return DecimalText(s.portAddress);
    case 7:
      return DecimalText(s.irq);
    case 8:
      return s.checkSnow ? "true" : "false";
    case 9:
      return s.directVideo ? "true" : "false";
    case 10:
      return s.serialDevice;
    case 11:
      return s.myCallsign;
    case 12:
      return letter(s.clockOffsetDirection);
    case 13:
      return DecimalText(s.clockOffsetHours);
    case 14:
      return s.satelliteCallsign;
    case 15:
      return s.connectedOnDcd ? "true" : "false";
    case 16:
      return s.sortBySize ? "true" : "false";
    default:
      return "?";
  }
}

// Field and present flag are both compared, because a refused value leaves the default: "65536"
// for position 1 gives 0 and not present. Numbers are decimal, or hexadecimal after "$" ("$2580"
// is 9600), and must fit the field, so "256" fails for the data bits. Letter settings keep the
// first character, made upper case for position 12 but not for 3 or 5.
TEST(StoreSetting, ConvertsEachPositionByItsKind) {
  struct Case {
    int position;
    std::string value;
    std::string field;
    bool present;
  } cases[] = {
      {1, "9600", "9600", true},
      {1, "+1200", "1200", true},
      {1, "$2580", "9600", true},
      {1, "65535", "65535", true},
      {1, "65536", "0", false},
      {1, "-1", "0", false},
      {1, "9600 baud", "0", false},
      {1, "\t9600", "0", false},
      {1, "", "0", false},
      {2, "8", "8", true},
      {2, "256", "0", false},
      {3, "odd", "o", true},
      {3, "", "none", false},
      {4, "2", "2", true},
      {5, "software", "s", true},
      {6, "$3F8", "1016", true},
      {6, "$3f8", "1016", true},
      {6, "1016", "1016", true},
      {6, "$FFFFFFFF", "0", false},
      {7, "4", "4", true},
      {8, "", "false", true},
      {8, "yes", "true", true},
      {9, "", "false", true},
      {9, "N", "false", true},
      {9, "y", "true", true},
      {10, "/dev/ttyUSB0", "/dev/ttyUSB0", true},
      {10, "", "", false},
      {11, "dk0abc", "dk0abc", true},
      {11, std::string(255, 'c'), std::string(255, 'c'), true},
      {12, "east", "E", true},
      {12, "w", "W", true},
      {12, "", "none", false},
      {13, "$10", "16", true},
      {14, "abcdefghijklmnopqrstuvwxy", "ABCDEFGHIJKLMNOPQRST", true},
      {14, "", "PACSAT-12", false},
      {15, "h", "false", true},
      {15, "High", "false", true},
      {15, "", "true", true},
      {15, "D", "true", true},
      {16, "size", "true", true},
      {16, "time", "false", true},
      {16, "", "false", true},
  };
  // An empty value counts as present for the yes/no positions 8, 9, 15 and 16, and means false
  // except at 15. Position 14 is cut to 20 characters, so the 25 letters end at T.
  for (const Case& c : cases) {
    ResetSettings();
    StoreSetting(c.position, c.value);
    EXPECT_EQ(FieldText(c.position), c.field) << c.position << " '" << c.value << "'";
    EXPECT_EQ(gSettings.present[c.position], c.present) << c.position << " '" << c.value << "'";
  }
  // There is no fixture here to reset gSettings after the last row.
  ResetSettings();
}

TEST_F(ReadSettingsTest, AMissingFileIsReported) {
  EXPECT_FALSE(ReadSettings());
  EXPECT_STREQ(kSettingsMissingMessage, "      I/O error: ORBLINK.CNF not found");
}

TEST_F(ReadSettingsTest, ReadsAllSixteenPositions) {
  std::vector<std::string> lines = GoodLines();
  lines.push_back("*** TOP_CMD_START");
  lines.push_back("BAUD=300");
  WriteStationFile("ORBLINK.CNF", Lines(lines));
  ASSERT_TRUE(ReadSettings());
  EXPECT_EQ(gSettings.baudRate, 9600);
  EXPECT_EQ(gSettings.dataBits, 8);
  EXPECT_EQ(gSettings.parity, 'N');
  EXPECT_EQ(gSettings.stopBits, 1);
  EXPECT_EQ(gSettings.flowControl, 'H');
  EXPECT_EQ(gSettings.portAddress, 0x3F8);
  EXPECT_EQ(gSettings.irq, 4);
  EXPECT_FALSE(gSettings.checkSnow);
  EXPECT_TRUE(gSettings.directVideo);
  EXPECT_EQ(gSettings.serialDevice, "");
  EXPECT_EQ(gSettings.myCallsign, "dk0abc");
  EXPECT_EQ(gSettings.clockOffsetDirection, 'E');
  EXPECT_EQ(gSettings.clockOffsetHours, 2);
  EXPECT_EQ(gSettings.satelliteCallsign, "AO-16-12");
  EXPECT_TRUE(gSettings.connectedOnDcd);
  EXPECT_FALSE(gSettings.sortBySize);
  // DEVICE is the one empty value in kGoodLines. It is not present, yet CheckSettings accepts the
  // file, since the port address then chooses the device.
  for (int p = 1; p <= 16; ++p) EXPECT_EQ(gSettings.present[p], p != 10) << p;
  EXPECT_EQ(CheckSettings(), "");
}

// With the three comment lines skipped, BAUD=1200 is position 1 and STOP=2 position 4. The file
// ends there, so the satellite keeps its default.
TEST_F(ReadSettingsTest, CommentLinesDoNotCountEmptyLinesDo) {
  WriteStationFile("ORBLINK.CNF", Lines({"# BAUD=9600", "#", "BAUD=1200", "", "# comment",
                                         "BAUD 4800", "STOP=2"}));
  ASSERT_TRUE(ReadSettings());
  EXPECT_EQ(gSettings.baudRate, 1200);  // position 1
  EXPECT_FALSE(gSettings.present[2]);   // the empty line
  EXPECT_FALSE(gSettings.present[3]);   // no "=": an empty value
  EXPECT_EQ(gSettings.stopBits, 2);     // position 4
  EXPECT_EQ(gSettings.satelliteCallsign, "PACSAT-12");
}

TEST_F(ReadSettingsTest, UnusualFilesStillRead) {
  const std::string longTail(10000, 'x');
  // In the row without a final line end, empty lines fill positions 3 to 15, which makes S=S the
  // sixteenth. The binary row gives its strings explicit lengths because the second begins with a
  // NUL, which would otherwise end it at once.
  struct Case {
    const char* what;
    std::string content;
    uint16_t baud;
    uint8_t dataBits;
    bool sortBySize;
  } cases[] = {
      {"only comments", Lines({"# one", "# two", "#=9600"}), 0, 0, false},
      {"empty file", "", 0, 0, false},
      {"LF line ends, no final line end",
       Lines({"B=2400", "D=7", "", "", "", "", "", "", "", "", "", "", "", "", ""}, "\n") + "S=S",
       2400, 7, true},
      {"a 10,000-character line keeps the positions after it",
       Lines({"B=1200;" + longTail, "D=" + longTail, "D=6"}), 1200, 6, false},
      {"binary bytes", Lines({std::string("B=\x01\xff", 4), std::string("\x00=5", 3)}), 0, 5,
       false},
  };
  for (const Case& c : cases) {
    WriteStationFile("ORBLINK.CNF", c.content);
    ASSERT_TRUE(ReadSettings()) << c.what;
    EXPECT_EQ(gSettings.baudRate, c.baud) << c.what;
    EXPECT_EQ(gSettings.sortBySize, c.sortBySize) << c.what;
    EXPECT_EQ(gSettings.satelliteCallsign, "PACSAT-12") << c.what;
    if (std::string(c.what).find("10,000") != std::string::npos) {
      // Position 2 is the long "D=xxx..." line: not a number. The third line is position 3
      // (parity).
      EXPECT_FALSE(gSettings.present[2]);
      EXPECT_EQ(gSettings.parity, '6');
    } else {
      EXPECT_EQ(gSettings.dataBits, c.dataBits) << c.what;
    }
  }
}

TEST_F(ReadSettingsTest, ALongLineIsCutAt255Characters) {
  // "CALL=" and 250 times 'a' make exactly 255 characters, so the cut falls before "bcdefghij". If
  // that rest were read as a line of its own, it would become position 12 and displace the clock
  // direction.
  std::string call = "CALL=" + std::string(250, 'a') + "bcdefghij";
  std::vector<std::string> lines = GoodLines();
  lines[10] = call;
  WriteStationFile("ORBLINK.CNF", Lines(lines));
  ASSERT_TRUE(ReadSettings());
  EXPECT_EQ(gSettings.myCallsign, call.substr(5, 250));
  EXPECT_EQ(gSettings.clockOffsetDirection, 'E');  // the next position is intact
}

TEST_F(ReadSettingsTest, ReadingStartsFromTheDefaults) {
  // The file holds only a comment and cannot overwrite these values, so they disappear only if
  // ReadSettings itself goes back to the defaults.
  gSettings.baudRate = 1234;
  gSettings.satelliteCallsign = "OTHER";
  WriteStationFile("ORBLINK.CNF", "# nothing\r\n");
  ASSERT_TRUE(ReadSettings());
  EXPECT_EQ(gSettings.baudRate, 0);
  EXPECT_EQ(gSettings.satelliteCallsign, "PACSAT-12");
}

// One line of a usable file is spoiled per row, so a message can only come from that position. For
// the baud rate the divisor counts as well as the 16 bits: 115200 / 3 = 38400 is refused, 115200 /
// 4 = 28800 passes.
TEST_F(ReadSettingsTest, CheckNamesTheFirstUnusableLineSetting) {
  struct Case {
    int position;
    const char* value;
    const char* message;
  } cases[] = {
      {1, "", "      Setting 1 (baud rate) missing or bad"},
      {1, "0", "      Setting 1 (baud rate) missing or bad"},
      {1, "3", "      Setting 1 (baud rate) missing or bad"},       // divisor 38400
      {1, "4", ""},                                                 // divisor 28800
      {1, "115200", "      Setting 1 (baud rate) missing or bad"},  // not 16 bits
      {1, "57600", ""},
      {1, "65535", ""},
      {2, "4", "      Setting 2 (data bits) missing or bad"},
      {2, "9", "      Setting 2 (data bits) missing or bad"},
      {2, "5", ""},
      {4, "0", "      Setting 4 (stop bits) missing or bad"},
      {4, "3", "      Setting 4 (stop bits) missing or bad"},
      {4, "2", ""},
      {6, "$2F8", ""},
      {6, "$3E8", ""},
      {6, "$2E8", ""},
      {6, "$3F9", "      Setting 6 (port address) missing or bad"},
      {6, "", "      Setting 6 (port address) missing or bad"},
      {7, "0", "      Setting 7 (irq) missing or bad"},
      {7, "8", "      Setting 7 (irq) missing or bad"},
      {7, "7", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[static_cast<size_t>(c.position - 1)] = std::string("X=") + c.value;
    WriteStationFile("ORBLINK.CNF", Lines(lines));
    ASSERT_TRUE(ReadSettings());
    ShortString problem = CheckSettings();
    EXPECT_EQ(problem, c.message) << c.position << " " << c.value;
    // The room on the fatal screen: the message starts at column 19 and the right edge of the box
    // is column 65.
    EXPECT_LE(problem.size(), 46u);
  }
}

// PORT is empty and IRQ is 0 in each file, so both would be refused if looked at, and position 6
// is reported as the first. "dev/ttyS0" lacks the leading slash and "SIMULATOR" is not SIM, so
// both fall back to the port address.
TEST_F(ReadSettingsTest, PortAndIrqAreCheckedOnlyWhenThePortAddressChoosesTheDevice) {
  struct Case {
    const char* device;
    bool portChecked;
  } cases[] = {
      {"/dev/ttyUSB0", false},       {"SIM", false}, {"sim", false}, {"rfc2217://tnc:4000", false},
      {"RFC2217://tnc:4000", false}, {"", true},     {"COM1", true}, {"dev/ttyS0", true},
      {"SIMULATOR", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[5] = "PORT=";
    lines[6] = "IRQ=0";
    lines[9] = std::string("DEVICE=") + c.device;
    WriteStationFile("ORBLINK.CNF", Lines(lines));
    ASSERT_TRUE(ReadSettings());
    EXPECT_EQ(gSettings.serialDevice, c.device);
    // ChooseDevice and CheckSettings have to agree, or a station could be refused for a port
    // address it does not use.
    EXPECT_EQ(ChooseDevice(gSettings.serialDevice, 0).byPortAddress, c.portChecked) << c.device;
    EXPECT_EQ(CheckSettings(), c.portChecked ? "      Setting 6 (port address) missing or bad" : "")
        << c.device;
  }
}

// An unknown name and a bad value get different messages; "2O000" contains a letter O. The last
// message is cut at 46 characters: 6 spaces, 15 for "Bad SIM option ", the quote, 10 for
// "lose-byte=" and 14 of the 24 digits, which loses the closing quote.
TEST_F(ReadSettingsTest, SimulatorOptionsItCannotTakeAreRefusedByName) {
  const struct {
    const char* device;
    const char* message;
  } cases[] = {
      {"SIM:drop-at=20000,noise=1e-4,seed=7", ""},
      {"sim:", ""},
      {"SIM:noize=1e-4", "      Unknown SIM option \"noize=1e-4\""},
      {"Sim:drop-at=2O000", "      Bad SIM option \"drop-at=2O000\""},
      // Cut to the box, the option's name still in sight.
      {"SIM:lose-byte=123456789012345678901234", "      Bad SIM option \"lose-byte=12345678901234"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[9] = std::string("DEVICE=") + c.device;
    WriteStationFile("ORBLINK.CNF", Lines(lines));
    ASSERT_TRUE(ReadSettings());
    EXPECT_EQ(CheckSettings(), c.message) << c.device;
  }
}

}  // namespace

/*
 * Checks the conversions around a signed 32-bit count of seconds since 1970: to a date text, from
 * the PC clock, and to and from four bytes with the low byte first. Fixed cases pin the calendar's
 * edges, and loops then sample the range in wide steps. The clock tests first set the fixture's
 * clock and then read it back through ClockSeconds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "store/time_conv.h"
#include "support/platform_fixture.h"

namespace {

// A negative time has to round down to its day: -1 is second 86399 of the day before 1970, hence
// 23:59:59 on 31-Dec-1969. Dividing toward zero would put it in the wrong day.
TEST(TimeText, ShowsTimeOfDayAndDate) {
  struct Case {
    int32_t time;
    const char* text;
  } cases[] = {
      {0, "00:00:00  01-Jan-1970"},
      {662688000, "00:00:00  01-Jan-1991"},
      {694224000, "00:00:00  01-Jan-1992"},
      {699321600, "00:00:00  29-Feb-1992"},
      {699408000, "00:00:00  01-Mar-1992"},
      {852076799, "23:59:59  31-Dec-1996"},
      {951782400, "00:00:00  29-Feb-2000"},
      {86399, "23:59:59  01-Jan-1970"},
      {3723 + 9 * 86400, "01:02:03  10-Jan-1970"},
      {INT32_MAX, "03:14:07  19-Jan-2038"},
      // Before 1970, by the same calendar run backwards.
      {-1, "23:59:59  31-Dec-1969"},
      {-86400, "00:00:00  31-Dec-1969"},
      {-63158400, "00:00:00  01-Jan-1968"},
      {-58060800, "00:00:00  29-Feb-1968"},
      {-57974400, "00:00:00  01-Mar-1968"},
      {INT32_MIN, "20:45:52  13-Dec-1901"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeText(c.time), c.text) << c.time;
  // Eight characters of time, two spaces and eleven of date.
  EXPECT_EQ(TimeText(662688000).size(), 21u);
}

class ClockSecondsTest : public PlatformFixture {};

TEST_F(ClockSecondsTest, ReadsThePcClock) {
  clock.SetEpochSeconds(699408000);  // 1992-03-01 00:00:00
  EXPECT_EQ(ClockSeconds(), 699408000);
  clock.AdvanceTo(2500);  // hundredths are dropped
  EXPECT_EQ(ClockSeconds(), 699408002);
}

TEST_F(ClockSecondsTest, AgreesWithTheClockAndTimeTextOverTheWholeRange) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The step is 894864 seconds, ten days plus 08:34:24, so the time of day shifts along with the
  // date. The counter has 64 bits because the last step goes past INT32_MAX.
  for (int64_t seconds = 0; seconds <= INT32_MAX; seconds += 7919 * 113 + 17) {
    clock.SetEpochSeconds(seconds);
    ASSERT_EQ(ClockSeconds(), seconds);
    DateTime d = DateTimeFromSeconds(seconds);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d  %02d-%s-%d", d.hour, d.minute,
                  d.second, d.day, months[d.month - 1], d.year);
    ASSERT_EQ(TimeText(static_cast<int32_t>(seconds)), expected) << seconds;
  }
}

TEST(BytesToLong, LeastSignificantFirstAsTwosComplement) {
  EXPECT_EQ(BytesToLong(0x00, 0x00, 0x00, 0x80), INT32_MIN);
  EXPECT_EQ(BytesToLong(0xFF, 0xFF, 0xFF, 0xFF), -1);
  EXPECT_EQ(BytesToLong(0x2B, 0x1A, 0x00, 0x00), 0x1A2B);
  const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(BytesToLong(bytes), 0x12345678);
  EXPECT_EQ(LongToBytes(-1), std::string(4, '\xff'));
  // 1000 is 0x3E8, so the bytes are E8 03 00 00. The explicit length keeps the zero bytes, where a
  // plain literal would end after two.
  EXPECT_EQ(LongToBytes(1000), std::string("\xe8\x03\x00\x00", 4));
  EXPECT_EQ(LongToBytes(INT32_MIN), std::string("\x00\x00\x00\x80", 4));
}

TEST(BytesToLong, RoundTripsEveryValue) {
  // The odd step changes the low byte each time while sampling about 65,500 values from both
  // signs.
  for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 65521) {
    int32_t value = static_cast<int32_t>(v);
    ShortString bytes = LongToBytes(value);
    ASSERT_EQ(bytes.size(), 4u);
    ASSERT_EQ(BytesToLong(static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                          static_cast<uint8_t>(bytes[2]), static_cast<uint8_t>(bytes[3])),
              value);
  }
}

}  // namespace

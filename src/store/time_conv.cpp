/*
 * Converts between signed second counts, calendar dates and four-byte strings. CalendarFromTime
 * and SecondsFromDate are inverses for real dates because they share one leap year rule and one
 * table of days before each month; a change to either must suit both. TimeText formats what the
 * first returns, and ClockSeconds feeds the PC clock's date through the second. Day and second
 * sums are kept in 64 bits and narrowed at the end.
 */
#include "store/time_conv.h"

#include "shell/dos.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int kEpochYear = 1970;

// The row is 1 for a leap year. Entry m - 1 holds the days before month m and entry 12 the whole
// year, so neighbouring entries differ by a month's length.
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool LeapYear(int year) {
  return year % 4 == 0;
}

int YearLength(int year) {
  return LeapYear(year) ? 366 : 365;
}

// Holds for 0 to 99 only; a larger value would give a first character that is no digit.
ShortString TwoDigits(int value) {
  return ShortString{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

DateTime CalendarFromTime(int32_t time) {
  int64_t days = time / kSecondsPerDay;
  int64_t seconds = time % kSecondsPerDay;
  // Division truncates toward zero, so time -1 gives day 0 and second -1; the correction makes it
  // day -1, second 86399, which is 23:59:59 on 31 December 1969.
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --days;
  }
  DateTime when;
  int year = kEpochYear;
  while (days < 0) {
    --year;
    days += YearLength(year);
  }
  while (days >= YearLength(year)) {
    days -= YearLength(year);
    ++year;
  }
  const int* before = kDaysBefore[LeapYear(year) ? 1 : 0];
  // Day 59, counted from 0, passes the entries 31 and 59 of a common year and becomes 1 March; in
  // a leap year it stops at 60 and becomes 29 February.
  int month = 1;
  while (before[month] <= days) ++month;
  when.year = year;
  when.month = month;
  when.day = static_cast<int>(days) - before[month - 1] + 1;
  when.hour = static_cast<int>(seconds / 3600);
  when.minute = static_cast<int>(seconds % 3600 / 60);
  when.second = static_cast<int>(seconds % 60);
  return when;
}

ShortString TimeText(int32_t time) {
  const DateTime when = CalendarFromTime(time);
  return TwoDigits(when.hour) + ":" + TwoDigits(when.minute) + ":" + TwoDigits(when.second) + "  " +
         TwoDigits(when.day) + "-" + kMonthNames[when.month - 1] + "-" + DecimalText(when.year);
}

bool DateExists(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  const int* before = kDaysBefore[LeapYear(year) ? 1 : 0];
  return day <= before[month] - before[month - 1];
}

int32_t SecondsFromDate(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = 0;
  for (int y = kEpochYear; y < year; ++y) days += YearLength(y);
  for (int y = year; y < kEpochYear; ++y) days -= YearLength(y);
  // The month is forced into 1 to 12 to keep the table index in range. The day is not checked: 32
  // January counts as 1 February.
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  days += kDaysBefore[LeapYear(year) ? 1 : 0][month - 1] + day - 1;
  int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

int32_t ClockSeconds() {
  DateTime now = GetDateTime();
  return SecondsFromDate(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

int32_t BytesToLong(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  // Each byte is widened to unsigned first, because a high b4 shifted as an int would run into the
  // sign bit.
  uint32_t value = static_cast<uint32_t>(b1) | static_cast<uint32_t>(b2) << 8 |
                   static_cast<uint32_t>(b3) << 16 | static_cast<uint32_t>(b4) << 24;
  return static_cast<int32_t>(value);
}

int32_t BytesToLong(const uint8_t* bytes) {
  return BytesToLong(bytes[0], bytes[1], bytes[2], bytes[3]);
}

ShortString LongToBytes(int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  ShortString bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

// Times are signed 32-bit counts of seconds since 1970-01-01 00:00:00, for the satellite's
// times and the PC clock alike; 32-bit numbers travel as four bytes, least significant first.
// The calendar counts every year divisible by 4 as a leap year, which is exact for every
// date a signed 32-bit count reaches.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "screen/text.h"

// "hh:mm:ss  dd-Mon-yyyy"; times before 1970 by the same calendar run backwards.
ShortString TimeText(int32_t time);
// The date and time of day of a time value, by the calendar above.
DateTime CalendarFromTime(int32_t time);
// True when the calendar above has that day.
bool DateExists(int year, int month, int day);
// The PC clock, in whole seconds.
int32_t ClockSeconds();
// Seconds since 1970 of a date and time of day, by the calendar above.
int32_t SecondsFromDate(int year, int month, int day, int hour, int minute, int second);

int32_t BytesToLong(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
// The first four bytes of `bytes`; the caller makes sure there are four.
int32_t BytesToLong(const uint8_t* bytes);
// Four characters: the two's-complement bytes of `value`, least significant first.
ShortString LongToBytes(int32_t value);

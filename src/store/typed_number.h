// Whole numbers typed into the dialogs of the store (days to keep, hours of difference).
#pragma once

#include <cstdint>

#include "screen/text.h"

// A decimal whole number as the number parser reads it (leading spaces, an optional sign,
// digits, nothing after them); hexadecimal ("$...") is not taken. False for anything else.
bool ParseDecimalAnswer(const ShortString& text, int32_t& value);

// A 64-bit time cut into the range of a signed 32-bit time value.
int32_t ClampToTime(int64_t seconds);

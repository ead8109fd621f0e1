// Reading the sixteen positional settings of ORBLINK.CNF into gSettings, and the check that
// the serial port can be programmed from them.
#pragma once

#include "screen/text.h"

constexpr const char* kSettingsFileName = "ORBLINK.CNF";
constexpr const char* kSettingsMissingMessage = "      I/O error: ORBLINK.CNF not found";
constexpr size_t kSettingsLineMax = 255;

// Puts gSettings back to its defaults and fills it from ORBLINK.CNF. False when the file cannot
// be opened; the caller then ends the program with kSettingsMissingMessage.
[[nodiscard]] bool ReadSettings();

// The value of one settings line: the characters after the first "=" up to a ";", collecting
// again after a later "=", with spaces, CR and LF trimmed from both ends (tabs stay).
ShortString SettingValue(const ShortString& line);
// Stores `value` into the setting of `position` (1 to 16; others are ignored) and marks it
// present when it is usable.
void StoreSetting(int position, const ShortString& value);

// Empty when the line settings can program the serial port, else the message for the fatal
// error screen naming the first setting that is missing or out of range. The port address and
// the interrupt line are checked only when the port address chooses the device.
ShortString CheckSettings();

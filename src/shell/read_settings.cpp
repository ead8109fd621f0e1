// ReadSettings fills gSettings from the positional lines at the head of ORBLINK.CNF, once
// during start-up. Comment lines ("#" first) do not count as positions; empty lines do.
#include "shell/read_settings.h"

#include <limits>

#include "serial/serial_device_choice.h"
#include "shell/dos.h"
#include "shell/settings.h"

namespace {

constexpr int kPositions = 16;
constexpr size_t kSatelliteCallsignMax = 20;
constexpr size_t kFatalMessageMax = 46;  // the fatal box has room for no more

// A number in the field's range; anything else leaves the field as it is and is not usable.
template <typename Field>
bool StoreNumber(const ShortString& value, Field& field) {
  int32_t number = 0;
  if (!ParseNumber(value, number)) return false;
  if (number < 0 || static_cast<int64_t>(number) > std::numeric_limits<Field>::max()) return false;
  field = static_cast<Field>(number);
  return true;
}

char FirstLetter(const ShortString& value) {
  return value.empty() ? 0 : value[0];
}

char FirstUpper(const ShortString& value) {
  ShortString first = UpperCase(value.substr(0, 1));
  return first.empty() ? 0 : first[0];
}

bool StoreLetter(char letter, char& field) {
  field = letter;
  return letter != 0;
}

// Every value decides a flag, an empty one included.
bool StoreFlag(bool flag, bool& field) {
  field = flag;
  return true;
}

bool StoreText(const ShortString& value, size_t maxLength, ShortString& field) {
  field = value.substr(0, maxLength);
  return !value.empty();
}

using StoreRule = bool (*)(const ShortString& value);

// How each position converts its value, in position order; true when the value is usable.
constexpr StoreRule kStoreRules[kPositions + 1] = {
    nullptr,
    [](const ShortString& v) { return StoreNumber(v, gSettings.baudRate); },
    [](const ShortString& v) { return StoreNumber(v, gSettings.dataBits); },
    [](const ShortString& v) { return StoreLetter(FirstLetter(v), gSettings.parity); },
    [](const ShortString& v) { return StoreNumber(v, gSettings.stopBits); },
    [](const ShortString& v) { return StoreLetter(FirstLetter(v), gSettings.flowControl); },
    [](const ShortString& v) { return StoreNumber(v, gSettings.portAddress); },
    [](const ShortString& v) { return StoreNumber(v, gSettings.irq); },
    [](const ShortString& v) { return StoreFlag(FirstUpper(v) == 'Y', gSettings.checkSnow); },
    [](const ShortString& v) { return StoreFlag(FirstUpper(v) == 'Y', gSettings.directVideo); },
    [](const ShortString& v) { return StoreText(v, kShortStringMax, gSettings.serialDevice); },
    [](const ShortString& v) { return StoreText(v, kShortStringMax, gSettings.myCallsign); },
    [](const ShortString& v) { return StoreLetter(FirstUpper(v), gSettings.clockOffsetDirection); },
    [](const ShortString& v) { return StoreNumber(v, gSettings.clockOffsetHours); },
    // An empty callsign would name no satellite and no directory file: the default stays.
    [](const ShortString& v) {
      return !v.empty() &&
             StoreText(UpperCase(v), kSatelliteCallsignMax, gSettings.satelliteCallsign);
    },
    [](const ShortString& v) { return StoreFlag(FirstUpper(v) != 'H', gSettings.connectedOnDcd); },
    [](const ShortString& v) { return StoreFlag(FirstUpper(v) == 'S', gSettings.sortBySize); },
};

bool BaudRateUsable() {
  uint32_t baud = gSettings.baudRate;
  if (baud == 0) return false;
  uint32_t divisor = (115200 + baud / 2) / baud;
  return divisor >= 1 && divisor <= 32767;
}

bool PortAddressUsable() {
  switch (gSettings.portAddress) {
    case 0x3F8:
    case 0x2F8:
    case 0x3E8:
    case 0x2E8:
      return true;
    default:
      return false;
  }
}

struct SettingCheck {
  int position;
  bool portOnly;  // checked only when the port address chooses the device
  bool (*usable)();
  const char* message;  // at most kFatalMessageMax characters
};

constexpr SettingCheck kSettingChecks[] = {
    {1, false, BaudRateUsable, "      Setting 1 (baud rate) missing or bad"},
    {2, false, [] { return gSettings.dataBits >= 5 && gSettings.dataBits <= 8; },
     "      Setting 2 (data bits) missing or bad"},
    {4, false, [] { return gSettings.stopBits >= 1 && gSettings.stopBits <= 2; },
     "      Setting 4 (stop bits) missing or bad"},
    {6, true, PortAddressUsable, "      Setting 6 (port address) missing or bad"},
    {7, true, [] { return gSettings.irq >= 1 && gSettings.irq <= 7; },
     "      Setting 7 (irq) missing or bad"},
};

}  // namespace

ShortString SettingValue(const ShortString& line) {
  ShortString value;
  bool collecting = false;
  for (char c : line) {
    if (c == ';') collecting = false;
    if (collecting) value.push_back(c);
    if (c == '=') collecting = true;
  }
  TrimBlanks(value);
  return value;
}

void StoreSetting(int position, const ShortString& value) {
  if (position < 1 || position > kPositions) return;
  gSettings.present[position] = kStoreRules[position](value);
}

bool ReadSettings() {
  ResetSettings();
  TextFile file;
  if (OpenTextRead(file, kSettingsFileName) != kFileOk) return false;
  int position = 0;
  ShortString line;
  while (position < kPositions && ReadTextLine(file, kSettingsLineMax, line)) {
    if (!line.empty() && line[0] == '#') continue;
    ++position;
    StoreSetting(position, SettingValue(line));
  }
  (void)CloseText(file);
  return true;
}

ShortString CheckSettings() {
  const DeviceChoice device = ChooseDevice(gSettings.serialDevice, gSettings.portAddress);
  for (const SettingCheck& check : kSettingChecks) {
    if (check.portOnly && !device.byPortAddress) continue;
    if (!gSettings.present[check.position] || !check.usable()) return check.message;
  }
  // The simulator named with an option it cannot take, such as a misspelt fault.
  if (device.kind == DeviceKind::kSimulator && !device.reason.empty()) {
    return ("      " + device.reason).substr(0, kFatalMessageMax);
  }
  return "";
}

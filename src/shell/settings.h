// The sixteen positional settings of ORBLINK.CNF. Filled once by ReadSettings before the
// serial port is opened; the satellite callsign and the carrier sense may change at run time
// and are never written back.
#pragma once

#include <cstdint>

#include "screen/text.h"

struct Settings {
  uint16_t baudRate = 0;
  uint8_t dataBits = 0;
  char parity = 0;  // first character as written; 0 when none
  uint8_t stopBits = 0;
  char flowControl = 0;  // first character as written; OpenPort upper-cases and checks it
  uint16_t portAddress = 0;
  uint8_t irq = 0;
  bool checkSnow = false;
  bool directVideo = true;
  ShortString serialDevice;  // position 10: tty path, "SIM" or "rfc2217://HOST:PORT"
  ShortString myCallsign;
  char clockOffsetDirection = 0;
  uint16_t clockOffsetHours = 0;
  ShortString satelliteCallsign = "PACSAT-12";
  bool connectedOnDcd = true;
  bool sortBySize = false;

  // Which of the settings the file supplied: positions 1 to 16.
  bool present[17] = {};
};

extern Settings gSettings;

void ResetSettings();

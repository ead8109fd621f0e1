// A test of the station's subsystems: the platform doubles (PlatformFixture), every global
// record reset, the program initialised as at start-up, ORBLINK-like settings, the serial port
// open on the fake device and the main screen drawn with the terminal area as console window.
// Nothing of the start-up sequence's TNC traffic has run; the fake device's log is empty.
#pragma once

#include "support/platform_fixture.h"
#include "support/station_settings.h"

class StationFixture : public PlatformFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Bytes sent to the TNC since the last call (and forgets them).
  std::string TakeTransmitted();
  // The terminal area as text, rows 1 to 22, trailing spaces removed, one line each.
  std::string TerminalText() const;

 private:
  size_t transmittedSeen_ = 0;
};

/*
 * Brings the station to an open port and a drawn main screen, so a test can call its subsystems
 * directly. The log is cleared last, which keeps setup traffic out of TakeTransmitted.
 */
#include "support/station_fixture.h"

#include "console/main_screen.h"
#include "screen/console.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"

void StationFixture::SetUp() {
  PlatformFixture::SetUp();
  ResetProgramState();
  InitialiseProgram();
  SetTerminationHandler(nullptr);
  UseTestStationSettings();
  ASSERT_TRUE(PortPresent());
  OpenPort();
  DrawMainScreen(kMainKeyBar, true);
  serial.log.clear();
  transmittedSeen_ = 0;
}

void StationFixture::TearDown() {
  ResetProgramState();
  PlatformFixture::TearDown();
}

std::string StationFixture::TakeTransmitted() {
  std::string all = serial.Transmitted();
  // The clamp covers a log cleared since the last call, where substr would throw.
  std::string fresh = all.substr(std::min(transmittedSeen_, all.size()));
  transmittedSeen_ = all.size();
  return fresh;
}

std::string StationFixture::TerminalText() const {
  std::string text;
  for (int row = 1; row <= 22; ++row) {
    std::string line = ScreenRow(row);
    // On a blank row npos + 1 wraps to 0, erasing the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

/*
 * Writes fixed line settings and callsigns straight into gSettings, leaving its other fields as
 * they were.
 */
#include "support/station_settings.h"

#include "shell/settings.h"

void UseTestStationSettings() {
  gSettings.baudRate = 9600;
  gSettings.dataBits = 8;
  gSettings.parity = 'N';
  gSettings.stopBits = 1;
  gSettings.flowControl = 'N';
  gSettings.myCallsign = "N0CALL";
  gSettings.satelliteCallsign = "PACSAT-12";
}

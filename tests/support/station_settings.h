// The settings every test station uses, for the tests, the benchmarks and the fuzz targets
// (which have no test framework).
#pragma once

// The settings of a station on a 9600 bit/s, 8N1 line without flow control, callsign N0CALL,
// satellite PACSAT-12.
void UseTestStationSettings();

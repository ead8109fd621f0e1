// Ready-made worlds: the demonstration satellite behind the SIM device, and seeded stores of
// test size for directory scenarios.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_config.h"

// A believable satellite: a few dozen files (bulletins, mail to the station and to others,
// text and binary files, some over 100 KB, text compressed with gzip and a PKZIP archive, uploaded
// over the last few weeks before `nowSeconds`), a fast radio link so that a directory takes
// seconds, monitored beacons, a connect delay of a second or two and now and then a busy answer.
SimConfig DemoSimConfig(const std::string& stationCallsign, const std::string& satelliteCallsign,
                        int64_t nowSeconds);

// `count` files with seeded fields: numbers from 0x100 up, upload times in the 30 days before
// `nowSeconds`, destinations ALL, area bulletins, the station's callsign and others, a tenth
// of them the satellite's own logs with the short header, small text bodies.
std::vector<SimFile> GenerateSimFiles(uint32_t count, uint64_t seed, int64_t nowSeconds,
                                      const std::string& stationCallsign);

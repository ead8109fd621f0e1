// The satellite of the real-radio tests, known to both the satellite program (behind the
// second Dire Wolf) and the test that checks what the station downloads from it.
#pragma once

#include <cstdint>

#include "sim/sim_config.h"

constexpr uint32_t kRadioLargeFileBytes = 20000;  // bodies; each file has its header before
constexpr uint32_t kRadioResumedFileBytes = 12000;

// A few files, one of about 20 KB and one of 12 KB; the simulator's own radio as fast as it
// goes (the radio is Dire Wolf's) and the satellite's clock at `nowSeconds`.
SimConfig RadioSatelliteConfig(int64_t nowSeconds);

// The services of the host, chosen once at start-up: the real ones in the program, the test
// doubles in tests.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/serial_device.h"
#include "platform/terminal.h"

struct Platform {
  Terminal* terminal = nullptr;
  Clock* clock = nullptr;
  Files* files = nullptr;
  Process* process = nullptr;
  SerialDevice* serial = nullptr;  // chosen by the serial driver from the configuration
};

extern Platform gPlatform;

// The program's ends for SIGTERM and SIGHUP. Every wait of the platform (delays, the idle wait,
// waiting for a key) calls CheckTermination. After the first signal it runs `orderlyEnd`, which
// ends the program (or returns when an end is already under way). While that end runs, the
// waits it makes run `immediateEnd` once a second signal has come or kOrderlyEndLimitMs have
// passed since the first: a TNC that never answers, or holds the line, cannot keep the
// program alive.
constexpr uint64_t kOrderlyEndLimitMs = 10000;
void SetTerminationHandler(void (*orderlyEnd)(), void (*immediateEnd)() = nullptr);
void CheckTermination();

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

// The program's safe end for SIGTERM and SIGHUP; it does not return. Every wait of the
// platform (delays, the idle wait, waiting for a key) calls CheckTermination.
void SetTerminationHandler(void (*handler)());
void CheckTermination();

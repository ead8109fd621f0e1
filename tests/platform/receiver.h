// The receive handlers of the device tests: collect bytes and modem-line changes from the
// reader thread in their order, can refuse bytes (a full ring), and let the test wait for what
// it expects.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial_device.h"

struct TestReceiver {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  int refusals = 0;       // refuse this many offers before taking bytes again
  int offersRefused = 0;  // how many offers were refused
  // Called for each byte taken; what it gives is kept beside the byte.
  std::function<uint8_t()> probe;
  std::string probed;
  // Each change of the modem status lines with the number of bytes received before it.
  struct ModemChange {
    size_t afterBytes;
    uint8_t status;
    bool operator==(const ModemChange&) const = default;
  };
  std::vector<ModemChange> modemChanges;

  void Reset();
  // Waits (up to a generous guard of some seconds) until `done` holds; false on the guard.
  bool WaitUntil(const std::function<bool()>& done);
  bool WaitForBytes(size_t count);
  std::string Bytes();
  std::string Probed();
  std::vector<ModemChange> ModemChanges();
};

extern TestReceiver gReceiver;
bool ReceiveIntoTest(uint8_t byte);
void ModemStatusIntoTest(uint8_t status);
// Both, for StartReceiving.
extern const ReceiveHandlers kTestHandlers;

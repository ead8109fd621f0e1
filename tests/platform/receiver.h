// The receive handler of the device tests: collects bytes from the reader thread, can refuse
// bytes (a full ring), and lets the test wait for what it expects.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct TestReceiver {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  int refusals = 0;       // refuse this many offers before taking bytes again
  int offersRefused = 0;  // how many offers were refused
  // Called for each byte taken; what it gives is kept beside the byte.
  std::function<uint8_t()> probe;
  std::string probed;

  void Reset();
  // Waits (up to a generous guard of some seconds) until `done` holds; false on the guard.
  bool WaitUntil(const std::function<bool()>& done);
  bool WaitForBytes(size_t count);
  std::string Bytes();
  std::string Probed();
};

extern TestReceiver gReceiver;
bool ReceiveIntoTest(uint8_t byte);

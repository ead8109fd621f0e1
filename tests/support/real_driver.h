// The serial driver on a real device and the real clock, as the program runs it, for device
// tests that look at what the main loop would see: the bytes it takes from the ring one at a
// time and the carrier where it stands after each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/serial_device.h"

class RealDriver {
 public:
  // Opens the port on `device` (not owned) at 9600 bit/s, 8N1, with flow control `flow`.
  explicit RealDriver(SerialDevice& device, char flow = 'N');
  ~RealDriver();
  RealDriver(const RealDriver&) = delete;
  RealDriver& operator=(const RealDriver&) = delete;

  // Waits (with a guard of some seconds) until `done` holds; false when it never did.
  static bool WaitUntil(const std::function<bool()>& done);
  // Waits until the ring holds `count` bytes, then takes every byte in it, noting before each
  // whether CarrierDetect (sense: DCD set) holds, as '1' or '0': the carrier under which the
  // main loop would route that byte.
  bool ReadWhenHolding(int count, std::string& bytes, std::string& carrier);

 private:
  std::unique_ptr<Clock> clock_;
};

// The carrier the main loop would route each byte under, for comparing: '0' for every byte of
// `off`, '1' for every byte of `on`, in the order given.
std::string CarrierPattern(std::initializer_list<std::pair<bool, std::string>> parts);

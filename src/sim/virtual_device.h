// The simulated TNC and satellite as a serial device on virtual time. The test's VirtualClock
// runs it as an actor (clock.AddActor(&device)): bytes and modem-line changes reach the
// station's receive handlers during RunUntil, on the test's thread, at their virtual times. World()
// gives the test the whole world to look at and to change between steps.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/serial_device.h"
#include "sim/sim_world.h"

class VirtualSimDevice : public SerialDevice, public Actor {
 public:
  VirtualSimDevice(Clock& clock, const SimConfig& config);

  SimWorld& World() { return world_; }
  bool IsOpen() const { return open_; }

  bool Open(std::string& reason) override;
  void Close() override;
  void SetLine(uint16_t divisor, uint8_t lineControl) override;
  void SetModemControl(uint8_t modemControl) override;
  uint8_t ModemStatus() override;
  void SetBreak(bool on) override;
  bool TransmitterReady() override { return true; }
  void Transmit(uint8_t byte) override;
  void StartReceiving(const ReceiveHandlers& handlers) override;
  std::string TakeNotice() override { return {}; }

  uint64_t NextEventMs() override;
  void RunUntil(uint64_t nowMs) override;

 private:
  uint64_t NowUs() const { return clock_.NowMs() * 1000; }
  Clock& clock_;
  SimWorld world_;
  ReceiveHandlers handlers_;
  bool open_ = false;
};

/*
 * Adapts the simulated world to the serial device interface. Calls from the station pass straight
 * to the world, stamped with the clock's time in microseconds, while RunUntil carries bytes and
 * modem changes back to the handlers given to StartReceiving.
 */
#include "sim/virtual_device.h"

VirtualSimDevice::VirtualSimDevice(Clock& clock, const SimConfig& config) : clock_(clock) {
  ResetSimWorld(world_, config);
}

bool VirtualSimDevice::Open(std::string&) {
  open_ = true;
  return true;
}

// Dropping all modem control lines lets the world see the station go; the world itself is not
// reset.
void VirtualSimDevice::Close() {
  open_ = false;
  SimStationModemControl(world_, NowUs(), 0);
}

void VirtualSimDevice::SetLine(uint16_t divisor, uint8_t lineControl) {
  SimStationLineSettings(world_, divisor, lineControl);
}

void VirtualSimDevice::SetModemControl(uint8_t modemControl) {
  SimStationModemControl(world_, NowUs(), modemControl);
}

uint8_t VirtualSimDevice::ModemStatus() {
  return SimModemStatus(world_);
}

void VirtualSimDevice::SetBreak(bool on) {
  SimStationBreak(world_, NowUs(), on);
}

void VirtualSimDevice::Transmit(uint8_t byte) {
  SimStationTransmit(world_, NowUs(), byte);
}

void VirtualSimDevice::StartReceiving(const ReceiveHandlers& handlers) {
  handlers_ = handlers;
  SimStationListening(world_, handlers.byte != nullptr);
}

// Rounds up to whole milliseconds: an event at 1001 us gives 2. Rounding down would give 1, and
// RunUntil(1) would stop short of the event.
uint64_t VirtualSimDevice::NextEventMs() {
  const uint64_t next = SimNextEventUs(world_);
  return next == kSimNever ? kNever : (next + 999) / 1000;
}

void VirtualSimDevice::RunUntil(uint64_t nowMs) {
  for (;;) {
    // Each call yields at most one delivery, so the loop repeats until nothing is due.
    const SimDelivery delivery = SimRunUntil(world_, nowMs * 1000);
    if (!delivery.due) return;
    if (delivery.isModemStatus) {
      if (handlers_.modemStatus != nullptr) handlers_.modemStatus(delivery.byte);
      continue;
    }
    // The handler may transmit (an XOFF from the station's receive handler): that only queues
    // a byte on the line, it does not run the world.
    SimDelivered(world_, handlers_.byte != nullptr && handlers_.byte(delivery.byte));
  }
}

// The simulated TNC and satellite in real time, for trying the station without a radio (the
// "SIM" device). A thread of its own runs the world on the steady clock and hands bytes to the
// receive handler outside its lock, so the handler may call Transmit or SetModemControl, and
// the station may call them while holding its own receive lock; after each burst it calls
// WakeMainThread(). ModemStatus() reads a copy kept up to date by the thread.
#pragma once

#include <memory>

#include "platform/serial_device.h"
#include "sim/sim_config.h"

std::unique_ptr<SerialDevice> MakeRealTimeSimDevice(const SimConfig& config);

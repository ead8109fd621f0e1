// The agw:// serial device: the program sees a TNC-2 style TNC on a serial line (the softtnc
// interpreter), whose radio is Dire Wolf's AX.25 connected mode over its AGW TCP port.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_device.h"

// Dire Wolf at host:port; `myCall` is the TNC's MYCALL until a "mycall" command changes it.
std::unique_ptr<SerialDevice> MakeAgwDevice(const std::string& host, int port,
                                            const std::string& myCall);

// A TCP connection for the network devices: the host's addresses tried in turn, each within a
// time limit, the wait given up when the device is closing.
#pragma once

#include <string>

#include "platform/linux/device_reader.h"

// A blocking, close-on-exec socket connected to host:port with TCP_NODELAY, or -1 with the
// reason for the user. Gives up when `stop` is raised.
int ConnectTcp(const std::string& host, int port, const StopSignal& stop, std::string& reason);

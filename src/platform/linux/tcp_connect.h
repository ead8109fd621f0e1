// A TCP connection for the network devices (RFC 2217, Dire Wolf's AGW port).
#pragma once

#include <string>

#include "platform/linux/device_reader.h"

// Connects to host:port within a few seconds, giving up when `stop` is raised: a blocking
// socket with TCP_NODELAY and close-on-exec, or -1 with the reason for the user.
int ConnectTcp(const std::string& host, int port, const StopSignal& stop, std::string& reason);

/*
 * Resolves a host name and tries its addresses in turn until one accepts a TCP connection. Each
 * attempt is non-blocking so that one poll can watch both the socket and the stop signal. The
 * caller owns the connected socket that comes back.
 */
#include "platform/linux/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Applies to each address, so two silent ones can take 10 seconds.
constexpr int kConnectTimeoutMs = 5000;

}  // namespace

int ConnectTcp(const std::string& host, int port, const StopSignal& stop, std::string& reason) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int lookup = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup != 0) {
    reason = ::gai_strerror(lookup);
    return -1;
  }
  // Each failed address overwrites this, and success does not clear it: go by the return value.
  reason = "Connection refused";
  int connected = -1;
  for (addrinfo* address = found; address != nullptr && connected < 0; address = address->ai_next) {
    int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      address->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      pollfd fds[2] = {{fd, POLLOUT, 0}, {stop.Fd(), POLLIN, 0}};
      int ready = ::poll(fds, 2, kConnectTimeoutMs);
      int error = ETIMEDOUT;
      if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        error = ECANCELED;
      } else if (ready > 0) {
        // Readiness only says the attempt has ended; SO_ERROR tells how, with 0 for connected.
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      }
      result = error == 0 ? 0 : -1;
      errno = error;
    }
    if (result != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      continue;
    }
    int flags = ::fcntl(fd, F_GETFL);
    // Rfc2217Device's send loop gives up on EAGAIN, so a non-blocking socket could lose bytes.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connected = fd;
  }
  ::freeaddrinfo(found);
  return connected;
}

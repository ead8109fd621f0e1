/*
 * Plays the TNC's side of a serial line on a pseudo-terminal. The constructor opens both ends and
 * starts a thread running Serve, which shares the received bytes with the test under a mutex and
 * takes its stop and silent flags as atomics.
 */
#include "pty_tnc.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

void CloseOnExec(int fd) {
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

PtyTnc::PtyTnc() {
  char name[256];
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  // tmux and the program are started from this process: they must not inherit either side.
  CloseOnExec(master_);
  CloseOnExec(slave_);
  // Raw mode, set before the thread starts, keeps the line discipline from echoing prompts back to
  // the master or changing CR to LF.
  termios raw{};
  ::tcgetattr(slave_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave_, TCSANOW, &raw);
  slavePath_ = name;
  thread_ = std::thread([this] { Serve(); });
}

PtyTnc::~PtyTnc() {
  stop_.store(true);
  // The thread uses master_, so it must have ended before the descriptors are closed.
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

std::string PtyTnc::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void PtyTnc::Serve() {
  const std::string prompt = "\rcmd:";
  while (!stop_.load()) {
    pollfd fd{master_, POLLIN, 0};
    // The 20 ms timeout bounds how long a stop request goes unnoticed.
    if (::poll(&fd, 1, 20) <= 0 || (fd.revents & POLLIN) == 0) continue;
    char buffer[512];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_ += buffer[i];
      }
      if ((buffer[i] == '\r' || buffer[i] == '\x03') && !silent_.load()) {
        ssize_t written = ::write(master_, prompt.data(), prompt.size());
        (void)written;
      }
    }
  }
}

std::string ShowBytes(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    // Unsigned, so that 0xC0 compares as 192 and not as a negative number below 0x20.
    unsigned char u = static_cast<unsigned char>(c);
    if (u == '\r') {
      shown += "<CR>";
    } else if (u < 0x20) {
      shown += "<^" + std::string(1, static_cast<char>(u + '@')) + ">";
    } else if (u >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", u);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}

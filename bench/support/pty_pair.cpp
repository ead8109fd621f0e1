/*
 * Opens a pseudo-terminal pair, moves bytes through its master side with a bounded wait for reads,
 * and reads the monotonic clock.
 */
#include "support/pty_pair.h"

#include <poll.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

PtyPair::PtyPair() {
  char name[256];
  // On failure path stays empty and both descriptors stay -1, so the destructor closes nothing.
  if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
}

PtyPair::~PtyPair() {
  if (master >= 0) ::close(master);
  if (slave >= 0) ::close(slave);
}

bool PtyPair::Read(std::string& into, int timeoutMs) const {
  pollfd fd{master, POLLIN, 0};
  int ready = ::poll(&fd, 1, timeoutMs);
  // A hang-up or error reported without readable data also counts as nothing read.
  if (ready <= 0 || (fd.revents & POLLIN) == 0) return false;
  char buffer[4096];
  ssize_t got = ::read(master, buffer, sizeof buffer);
  if (got <= 0) return false;
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

bool PtyPair::Write(const std::string& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done.
    ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int64_t MonotonicNanoseconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

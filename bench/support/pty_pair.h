// A pseudo-terminal pair for the whole-program and real-time measurements: the measuring side
// holds the master, the station opens the slave by its path. The slave is kept open here too,
// so the master reads no hang-up between the station's opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PtyPair {
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Waits up to `timeoutMs` for bytes at the master and appends what is there to `into`;
  // false on a time-out or an error.
  bool Read(std::string& into, int timeoutMs) const;
  bool Write(const std::string& bytes) const;

  int master = -1;
  int slave = -1;
  std::string path;  // of the slave; empty when no pair could be made
};

// A monotonic time in nanoseconds, for measurements in real time.
int64_t MonotonicNanoseconds();

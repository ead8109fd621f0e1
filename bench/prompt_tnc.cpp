// A TNC for whole-program measurements: a pseudo-terminal whose slave the station opens as
// its serial device, and which answers "\rcmd:" after every CR and Ctrl-C, as a TNC-2 at its
// command prompt does. Nothing else is simulated: no carrier, no connection.
//
//   prompt_tnc PATH-FILE SECONDS
//
// writes the slave's path to PATH-FILE, answers for at most SECONDS (or until SIGTERM or
// SIGINT), then prints how many bytes it received and how many prompts it sent.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/pty_pair.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void Stop(int) {
  gStop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: prompt_tnc PATH-FILE SECONDS\n");
    return 2;
  }
  PtyPair pty;
  if (pty.path.empty()) {
    std::fprintf(stderr, "prompt_tnc: no pseudo-terminal\n");
    return 1;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  {
    std::string partial = std::string(argv[1]) + ".part";
    std::ofstream out(partial);
    out << pty.path << "\n";
    out.close();
    if (std::rename(partial.c_str(), argv[1]) != 0) return 1;
  }
  const int64_t end = MonotonicNanoseconds() + std::atoll(argv[2]) * 1000000000LL;
  uint64_t received = 0, prompts = 0;
  while (gStop == 0 && MonotonicNanoseconds() < end) {
    std::string bytes;
    if (!pty.Read(bytes, 100)) continue;
    received += bytes.size();
    for (char c : bytes) {
      if (c != '\r' && c != '\x03') continue;
      if (pty.Write("\rcmd:")) ++prompts;
    }
  }
  std::printf("prompt_tnc: %llu bytes received, %llu prompts sent\n",
              static_cast<unsigned long long>(received), static_cast<unsigned long long>(prompts));
  return 0;
}

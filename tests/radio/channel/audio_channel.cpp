// A radio channel between Dire Wolf instances on one machine, without sound hardware. Each
// instance writes the samples it transmits (raw S16_LE mono, through an ALSA file device) into
// a FIFO of its own; this program takes them from every FIFO as they come, keeps them, and
// plays them in real time, in 10 ms blocks, into the UDP audio input of every other instance,
// mixed, with silence where nobody transmits. A line "mute" on standard input silences the
// channel (the satellite is below the horizon: what is sent meanwhile is lost), "unmute"
// brings it back; end of input or SIGTERM ends the program.
//
//   audio_channel RATE FIFO1 UDPPORT1 FIFO2 UDPPORT2 ...
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr int kBlockMs = 10;
// At most this much transmitted audio is kept for playing (a transmitter far ahead of real time).
constexpr size_t kMostQueuedSeconds = 30;

struct Station {
  int fifo = -1;
  sockaddr_in input{};
  std::deque<int16_t> queued;  // samples written by the instance, not yet played
  std::string partial;         // an odd byte between reads
};

volatile sig_atomic_t gStop = 0;

void OnSignal(int) {
  gStop = 1;
}

uint64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void SleepUntil(uint64_t ns) {
  timespec at{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR && !gStop) {
  }
}

// Takes what the instance has written so far, without waiting.
void ReadFifo(Station& station, size_t most) {
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(station.fifo, buffer, sizeof buffer);
    if (got <= 0) return;
    station.partial.append(buffer, static_cast<size_t>(got));
    size_t whole = station.partial.size() / 2 * 2;
    for (size_t i = 0; i < whole; i += 2) {
      int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(station.partial[i]) |
                                            (static_cast<uint8_t>(station.partial[i + 1]) << 8));
      if (station.queued.size() < most) station.queued.push_back(sample);
    }
    station.partial.erase(0, whole);
  }
}

// One block of every station's transmission, or silence.
std::vector<std::vector<int16_t>> TakeBlocks(std::vector<Station>& stations, size_t samples,
                                             bool muted) {
  std::vector<std::vector<int16_t>> blocks;
  for (Station& station : stations) {
    std::vector<int16_t> block(samples, 0);
    size_t take = std::min(samples, station.queued.size());
    for (size_t i = 0; i < take; ++i) {
      if (!muted) block[i] = station.queued.front();
      station.queued.pop_front();
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

void Play(int socket, const std::vector<Station>& stations,
          const std::vector<std::vector<int16_t>>& blocks, size_t samples) {
  for (size_t to = 0; to < stations.size(); ++to) {
    std::string bytes(samples * 2, '\0');
    for (size_t i = 0; i < samples; ++i) {
      int mixed = 0;
      for (size_t from = 0; from < stations.size(); ++from) {
        if (from != to) mixed += blocks[from][i];
      }
      mixed = std::clamp(mixed, -32768, 32767);
      bytes[2 * i] = static_cast<char>(mixed & 0xFF);
      bytes[2 * i + 1] = static_cast<char>((mixed >> 8) & 0xFF);
    }
    ::sendto(socket, bytes.data(), bytes.size(), 0,
             reinterpret_cast<const sockaddr*>(&stations[to].input), sizeof stations[to].input);
  }
}

// "mute" or "unmute" lines; false at the end of input.
bool ReadControl(bool& muted) {
  static std::string pending;
  char buffer[256];
  ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got == 0) return false;
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  pending.append(buffer, static_cast<size_t>(got));
  size_t end;
  while ((end = pending.find('\n')) != std::string::npos) {
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (line == "mute") muted = true;
    if (line == "unmute") muted = false;
    std::fprintf(stderr, "channel %s\n", muted ? "muted" : "open");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 2) % 2 != 0) {
    std::fprintf(stderr, "usage: %s RATE FIFO UDPPORT FIFO UDPPORT ...\n", argv[0]);
    return 2;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);
  const int rate = std::atoi(argv[1]);
  const size_t samples = static_cast<size_t>(rate) * kBlockMs / 1000;
  std::vector<Station> stations;
  for (int i = 2; i + 1 < argc; i += 2) {
    Station station;
    // Read and write, so the FIFO never reports an end while its instance reopens it.
    station.fifo = ::open(argv[i], O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (station.fifo < 0) {
      std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
    station.input.sin_family = AF_INET;
    station.input.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[i + 1])));
    station.input.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    stations.push_back(std::move(station));
  }
  int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return 1;
  ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  const size_t most = static_cast<size_t>(rate) * kMostQueuedSeconds;
  bool muted = false;
  uint64_t next = NowNs();
  while (!gStop) {
    if (!ReadControl(muted)) break;
    for (Station& station : stations) ReadFifo(station, most);
    Play(socket, stations, TakeBlocks(stations, samples, muted), samples);
    next += kBlockMs * 1000000ull;
    const uint64_t now = NowNs();
    if (next + 100 * 1000000ull < now) next = now;  // held up for long: no burst to catch up
    SleepUntil(next);
  }
  return 0;
}

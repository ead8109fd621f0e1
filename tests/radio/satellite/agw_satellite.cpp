// The satellite of the real-radio tests: the simulator's FTL0 server behind an AGW client on
// a Dire Wolf of its own, registered as the satellite's callsign and accepting the station's
// call. The simulator is driven as its own station would drive it, through its TNC on the
// simulated serial line: transparent connect mode, a connect when Dire Wolf brings a call, and
// the bytes of the link passed both ways while the simulator's carrier is up; a link that Dire
// Wolf reports ended is disconnected there too, and a link the server ends is ended on the air.
//
//   agw_satellite AGWPORT
// Ends on SIGTERM. Reports on standard error.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial_device.h"
#include "radio_satellite.h"
#include "sim/realtime_device.h"
#include "softtnc/agw_client.h"

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) {
  gStop = 1;
}

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// What the simulator's TNC sends towards its station while its carrier is up: the link's
// bytes; its own text comes while the carrier is down.
std::mutex gMutex;
std::string gLinkBytes;
bool gCarrier = false;

bool FromSimulator(uint8_t byte) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gCarrier) gLinkBytes += static_cast<char>(byte);
  return true;
}

void SimulatorLines(uint8_t status) {
  std::lock_guard<std::mutex> lock(gMutex);
  gCarrier = (status & kMsrDcd) != 0;
}

void Type(SerialDevice& simulator, const std::string& text) {
  for (char c : text) simulator.Transmit(static_cast<uint8_t>(c));
}

void CommandMode(SerialDevice& simulator) {
  simulator.SetBreak(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  simulator.SetBreak(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

struct Satellite : AgwLinkEvents {
  SerialDevice& simulator;
  bool linkUp = false;
  explicit Satellite(SerialDevice& sim) : simulator(sim) {}
  void AgwConnected() override {
    std::fprintf(stderr, "satellite: link up\n");
    linkUp = true;
    Type(simulator, "connect PACSAT-12\r");
  }
  void AgwConnectFailed(const std::string&) override {}
  void AgwData(const std::string& bytes) override { Type(simulator, bytes); }
  void AgwDisconnected(bool lost) override {
    std::fprintf(stderr, "satellite: link %s\n", lost ? "lost" : "ended");
    linkUp = false;
    CommandMode(simulator);
    Type(simulator, "d\r");
  }
};

int ConnectLocal(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::close(fd);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s AGWPORT\n", argv[0]);
    return 2;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);
  const int fd = ConnectLocal(std::atoi(argv[1]));
  if (fd < 0) {
    std::fprintf(stderr, "satellite: no Dire Wolf on port %s\n", argv[1]);
    return 1;
  }
  std::unique_ptr<SerialDevice> simulator =
      MakeRealTimeSimDevice(RadioSatelliteConfig(std::time(nullptr)));
  std::string reason;
  if (!simulator->Open(reason)) return 1;
  simulator->StartReceiving(ReceiveHandlers{FromSimulator, SimulatorLines});
  simulator->SetModemControl(kMcrDtr | kMcrRts | kMcrOut2);
  CommandMode(*simulator);
  Type(*simulator, "conmode trans\r");

  Satellite satellite(*simulator);
  AgwClient client(satellite, [fd](const std::string& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  });
  client.SetNow(NowMs());
  client.Listen("PACSAT-12");
  bool carrierWasUp = false;
  char buffer[4096];
  while (!gStop) {
    pollfd in{fd, POLLIN, 0};
    if (::poll(&in, 1, 5) > 0) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      client.SetNow(NowMs());
      if (!client.Received(std::string(buffer, static_cast<size_t>(got)))) break;
    }
    std::string bytes;
    bool carrier;
    {
      std::lock_guard<std::mutex> lock(gMutex);
      bytes.swap(gLinkBytes);
      carrier = gCarrier;
    }
    client.SetNow(NowMs());
    client.Send(bytes);  // nothing when empty: the quiet before a short frame goes on
    client.Tick();
    if (carrierWasUp && !carrier && satellite.linkUp) {
      std::fprintf(stderr, "satellite: the server ended the link\n");
      satellite.linkUp = false;
      client.Disconnect();
    }
    carrierWasUp = carrier;
  }
  simulator->Close();
  ::close(fd);
  return 0;
}

// sim-rfc2217-server: the simulated TNC and satellite behind an RFC 2217 server on 127.0.0.1,
// for trying the program, or a network serial server such as ser2net, against it by hand:
//   sim-rfc2217-server [--port N] [--gap-ms MS] [--files N] [--seed N] [--dump FOLDER]
//                      [--big-file BYTES] [--drop-at BYTES]
// --gap-ms is the time between the TNC's connect text and its carrier; --dump writes each of
// the satellite's files, as a download gives it, to FOLDER/<number in hex>; --big-file adds
// file 0x1A2B with a body of that size; --drop-at loses the link of the second pass (the first
// after a directory request) after that many bytes to the station. Runs until SIGINT or SIGTERM; prints the port it listens on.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "peers/sim_rfc2217_server.h"
#include "sim/demo_config.h"
#include "sim/pacsat_header.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void Stop(int) {
  gStop = 1;
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  uint32_t files = 12;
  std::string dump;
  uint32_t bigFile = 0;
  SimConfig config;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (option == "--port") {
      port = static_cast<int>(value);
    } else if (option == "--gap-ms") {
      config.carrierAfterMessageMs = static_cast<uint32_t>(value);
    } else if (option == "--files") {
      files = static_cast<uint32_t>(value);
    } else if (option == "--big-file") {
      bigFile = static_cast<uint32_t>(value);
    } else if (option == "--drop-at") {
      config.faults.carrierLoss = {{2, static_cast<uint64_t>(value)}};
    } else if (option == "--dump") {
      dump = argv[i + 1];
    } else if (option == "--seed") {
      config.seed = static_cast<uint64_t>(value);
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  const int64_t now = std::time(nullptr);
  config.satelliteClockSeconds = now;
  config.radioBitsPerSecond = 9600;
  config.echo = false;
  config.files = GenerateSimFiles(files, config.seed, now, "N0CALL");
  if (bigFile > 0) {
    SimFile file;
    file.number = 0x1A2B;
    file.name = "REPORT  ";
    file.extension = "BIN";
    file.source = "G0ABC";
    file.destination = "ALL";
    file.uploadTime = static_cast<uint32_t>(now - 3600);
    file.title = "Report";
    uint32_t state = static_cast<uint32_t>(config.seed) * 2654435761u + 977u;
    for (uint32_t i = 0; i < bigFile; ++i) {
      state = state * 1103515245u + 12345u;
      file.body += static_cast<char>(state >> 23);
    }
    config.files.push_back(file);
  }
  if (!dump.empty()) {
    ::mkdir(dump.c_str(), 0700);
    for (const SimFile& file : config.files) {
      char name[16];
      std::snprintf(name, sizeof name, "/%X", file.number);
      std::ofstream(dump + name, std::ios::binary) << FileContents(file);
    }
  }
  SimRfc2217Server server(config, port);
  if (!server.Listening()) {
    std::fprintf(stderr, "cannot listen on port %d: %s\n", port, std::strerror(errno));
    return 1;
  }
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  std::printf("%d\n", server.Port());
  std::fflush(stdout);
  while (gStop == 0) ::pause();
  return 0;
}

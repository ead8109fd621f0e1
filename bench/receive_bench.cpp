// The receive path of a download without a terminal to draw on: FTL0 data packets of a given
// info size go through the serial driver's receive handler into the ring, and the main line's
// byte routine takes them out one at a time into the packet receiver, the download handler,
// the check against the file's header and the partial file in a real folder on disk. The file
// is a satellite file of 100 KB of body behind its PACSAT header, the download command counts
// as sent, and each packet is written once the next has come whole. The data end after the
// last packet is handed over outside the time: it writes the last packet, checks the whole
// file and syncs, renames and acknowledges it; the completed file is then compared with the
// satellite's. The bytes counted are the bytes on the line, packet headers included.
#include <benchmark/benchmark.h>

#include "ftl0/download_check.h"
#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "scenarios/transfer_scenario.h"
#include "serial/serial_port.h"
#include "shell/dos.h"
#include "sim/pacsat_header.h"
#include "store/transfer_files.h"
#include "support/bench_station.h"
#include "support/bench_statistics.h"
#include "support/platform_fixture.h"
#include "tnc/link_monitor.h"

namespace {

constexpr size_t kBodyBytes = 100 * 1024;
constexpr int32_t kFileNumber = 0x1A2B;
const char* const kPartialName = "1A2B.PDL";
const char* const kCompleteName = "1A2B.DL";

// The data packets of `file`, of `infoSize` bytes each (the last one shorter).
std::string DataPackets(const std::string& file, size_t infoSize) {
  std::string line;
  for (size_t sent = 0; sent < file.size(); sent += infoSize) {
    size_t n = std::min(infoSize, file.size() - sent);
    line += DataHeader(static_cast<int>(n));
    line.append(file, sent, n);
  }
  return line;
}

// The download as StartDownload leaves it once the server's login has brought the command.
bool StartPartialFile() {
  gSession.downloadOffset = 0;
  if (OpenDownloadFile(kPartialName) != kFileOk || !BeginDownloadCheck()) return false;
  gSession.downloadCommandSent = true;
  return true;
}

void Receive(const std::string& bytes) {
  for (char c : bytes) (void)ReceiveInterruptPlain(static_cast<uint8_t>(c));
  while (ByteAvailable()) HandleReceivedByte();
}

void BM_ReceiveDownload(benchmark::State& state) {
  BenchStation station;
  if (!station.ready) {
    state.SkipWithError("no station");
    return;
  }
  const std::string file = FileContents(SatelliteFile(kFileNumber, kBodyBytes, 7));
  const std::string line = DataPackets(file, static_cast<size_t>(state.range(0)));
  const std::string dataEnd("\x00\x01", 2);
  gSession.connected = true;
  gSession.downloadRequested = true;
  gSession.transferFileNumber = kFileNumber;
  if (!StartPartialFile()) {
    state.SkipWithError("partial file not opened");
    return;
  }
  for (auto _ : state) {
    // Each packet is handed to the handler whole, as the device's reader delivers a read, and
    // the main line empties the ring byte by byte before the next one.
    size_t at = 0;
    while (at < line.size()) {
      size_t packetSize = 2 + static_cast<size_t>(static_cast<uint8_t>(line[at])) +
                          256 * (static_cast<uint8_t>(line[at + 1]) >> 5);
      for (size_t i = 0; i < packetSize; ++i) {
        (void)ReceiveInterruptPlain(static_cast<uint8_t>(line[at + i]));
      }
      at += packetSize;
      while (ByteAvailable()) HandleReceivedByte();
    }
    state.PauseTiming();
    Receive(dataEnd);
    bool whole = !gTransferFiles.downloadOpen &&
                 ReadWholeFile(station.folder + "/" + kCompleteName) == file;
    (void)EraseFile(kCompleteName);
    gSession.sessionEnding = false;
    bool reopened = StartPartialFile();
    state.ResumeTiming();
    if (!whole || !reopened) {
      state.SkipWithError("the completed file is not the file the packets carried");
      break;
    }
  }
  CloseTransferFiles();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(line.size()));
  state.counters["packets"] = static_cast<double>((file.size() + state.range(0) - 1) /
                                                  static_cast<size_t>(state.range(0)));
}
BENCHMARK(BM_ReceiveDownload)
    ->Arg(32)
    ->Arg(128)
    ->Arg(244)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Apply(AddSpread);

}  // namespace

BENCHMARK_MAIN();

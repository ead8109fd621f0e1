// The receive path of a download without a terminal to draw on: FTL0 data packets of a given
// info size go through the serial driver's receive handler into the ring, and the main line's
// byte routine takes them out one at a time into the packet receiver, the download handler and
// the partial file in a real folder on disk. One iteration receives a 100 KB file; closing the
// file (and its sync) after each is left out of the time. The bytes counted are the bytes on
// the line, packet headers included.
#include <benchmark/benchmark.h>

#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "serial/serial_port.h"
#include "shell/dos.h"
#include "store/transfer_files.h"
#include "support/bench_station.h"
#include "support/bench_statistics.h"
#include "support/platform_fixture.h"
#include "tnc/link_monitor.h"

namespace {

constexpr size_t kFileBytes = 100 * 1024;
const char* const kPartialName = "1A2B.PDL";

// The packets of one file: data packets of `infoSize` bytes (the last one shorter).
std::string FilePackets(size_t infoSize) {
  std::string line;
  for (size_t sent = 0; sent < kFileBytes; sent += infoSize) {
    size_t n = std::min(infoSize, kFileBytes - sent);
    line += DataHeader(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) line += static_cast<char>((sent + i) * 31 + 7);
  }
  return line;
}

// The file the packets carry.
std::string FileData() {
  std::string data;
  for (size_t i = 0; i < kFileBytes; ++i) data += static_cast<char>(i * 31 + 7);
  return data;
}

bool StartPartialFile() {
  gSession.downloadOffset = 0;
  return OpenDownloadFile(kPartialName) == kFileOk;
}

void BM_ReceiveDownload(benchmark::State& state) {
  BenchStation station;
  if (!station.ready) {
    state.SkipWithError("no station");
    return;
  }
  const std::string line = FilePackets(static_cast<size_t>(state.range(0)));
  gSession.connected = true;
  gSession.downloadRequested = true;
  gSession.transferFileNumber = 0x1A2B;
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
    bool whole = gSession.downloadOffset == static_cast<int32_t>(kFileBytes);
    CloseTransferFiles();
    whole = whole && ReadWholeFile(station.folder + "/" + kPartialName) == FileData();
    (void)EraseFile(kPartialName);
    bool reopened = StartPartialFile();
    state.ResumeTiming();
    if (!whole || !reopened) {
      state.SkipWithError("the partial file is not the file the packets carried");
      break;
    }
  }
  CloseTransferFiles();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(line.size()));
  state.counters["packets"] =
      static_cast<double>((kFileBytes + state.range(0) - 1) / state.range(0));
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

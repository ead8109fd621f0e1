// The receive path of a download without a terminal to draw on: FTL0 data packets of a given
// info size go through the serial driver's receive handler into the ring, and the main line's
// byte routine takes them out one at a time into the packet receiver, the download handler and
// the partial file in a real folder on disk. One iteration receives a satellite file of about
// 100 KB (its PACSAT header and body) in a pass of its own: the partial file queued, the
// download chosen, the carrier up and the server's login answered with the download command
// (file data counts only after it), none of which is timed; then the timed data packets; then,
// not timed either, the data end that completes the file, its check, close and sync, and the
// carrier's loss. The bytes counted are the data packets on the line, headers included.
#include <benchmark/benchmark.h>

#include "ftl0/download.h"
#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "platform/serial_device.h"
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
const char* const kPartialName = "1A2B.PDL";
const char* const kCompleteName = "1A2B.DL";

// The satellite's file 0x1A2B as the server sends it.
std::string SatelliteFile() {
  SimFile file;
  file.number = 0x1A2B;
  file.name = "REPORT  ";
  file.extension = "BIN";
  file.source = "G0ABC";
  file.destination = "ALL";
  file.uploadTime = 1796083200;
  file.title = "Benchmark file";
  for (size_t i = 0; i < kBodyBytes; ++i) file.body += static_cast<char>(i * 31 + 7);
  return FileContents(file);
}

// The packets of the file: data packets of `infoSize` bytes (the last one shorter).
std::string FilePackets(const std::string& contents, size_t infoSize) {
  std::string line;
  for (size_t sent = 0; sent < contents.size(); sent += infoSize) {
    const size_t n = std::min(infoSize, contents.size() - sent);
    line += DataHeader(static_cast<int>(n)) + contents.substr(sent, n);
  }
  return line;
}

// Bytes from the TNC, as the device's reader delivers a read: into the ring by the receive
// handler, then taken out by the main line's byte routine.
void Receive(const std::string& bytes) {
  for (char c : bytes) (void)ReceiveInterruptPlain(static_cast<uint8_t>(c));
  while (ByteAvailable()) HandleReceivedByte();
}

// A pass up to the download command: the queued partial file chosen, the carrier up, the
// server's login response.
bool StartPass(BenchStation& station) {
  WriteFileIn(station.folder, kPartialName, "");
  ChooseDownload();
  station.serial.SetModemStatus(station.serial.ModemStatus() | kMsrDcd);
  CheckLink();
  Receive(std::string("\x05\x02\x56\x62\x9E\x5A\x04", 7));
  return gSession.connected && gSession.downloadRequested && gSession.downloadCommandSent;
}

// The rest of the pass: the data end completes the file; the link goes.
void EndPass(BenchStation& station) {
  Receive(std::string("\x00\x01", 2));
  station.serial.SetModemStatus(station.serial.ModemStatus() & static_cast<uint8_t>(~kMsrDcd));
  CheckLink();
}

void BM_ReceiveDownload(benchmark::State& state) {
  BenchStation station;
  if (!station.ready) {
    state.SkipWithError("no station");
    return;
  }
  const std::string contents = SatelliteFile();
  const std::string line = FilePackets(contents, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const bool started = StartPass(station);
    state.ResumeTiming();
    if (!started) {
      state.SkipWithError("the pass did not reach the download command");
      break;
    }
    // Each packet is handed to the handler whole, and the main line empties the ring byte by
    // byte before the next one.
    size_t at = 0;
    while (at < line.size()) {
      const size_t packetSize = 2 + static_cast<size_t>(static_cast<uint8_t>(line[at])) +
                                256 * (static_cast<uint8_t>(line[at + 1]) >> 5);
      Receive(line.substr(at, packetSize));
      at += packetSize;
    }
    state.PauseTiming();
    EndPass(station);
    const bool whole = ReadWholeFile(station.folder + "/" + kCompleteName) == contents &&
                       FileSizeIn(station.folder, kPartialName) < 0;
    (void)EraseFile(kCompleteName);
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the downloaded file is not the file the packets carried");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(line.size()));
  state.counters["packets"] = static_cast<double>((contents.size() + state.range(0) - 1) /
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

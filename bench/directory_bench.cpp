// The local directory at full size and the listing of headers as they arrive:
// - the review of a 50,000-record directory file (one record in ten repeats a file number):
//   load, repeats dropped, sort, listing into the scroll-back, with the window's record count;
// - the rebuild of the same file with its dialog and progress fields (keys on virtual time);
// - directory data packets of 244 info bytes through the whole receive path (ring, packet
//   receiver, header decoder, listing line on the screen and in the scroll-back, record
//   appended to the directory file), in headers per second, against the rate a 9600 bit/s
//   line can bring them at 10 bits a byte.
// All on the test doubles, with the station folder real on disk.
#include <benchmark/benchmark.h>

#include <random>
#include <set>

#include "console/scrollback.h"
#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "serial/serial_port.h"
#include "shell/dos.h"
#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "store/directory_entry.h"
#include "store/directory_index.h"
#include "store/header_decoder.h"
#include "store/review.h"
#include "store/transfer_files.h"
#include "support/bench_station.h"
#include "support/bench_statistics.h"
#include "tnc/link_monitor.h"

namespace {

constexpr int kRecords = 50000;
constexpr long long kRecordSize = static_cast<long long>(kDirectoryEntrySize);
constexpr const char* kDirectoryName = "PACSAT.DIR";

struct DirectoryFile {
  std::string bytes;
  size_t distinctNumbers = 0;
};

const DirectoryFile& LargeDirectory() {
  static const DirectoryFile file = [] {
    DirectoryFile made;
    std::mt19937 random(1);
    std::set<int32_t> numbers;
    uint8_t record[kDirectoryEntrySize];
    for (int n = 0; n < kRecords; ++n) {
      DirectoryEntry entry;
      entry.fileNumber = n % 10 == 9 ? static_cast<int32_t>(random() % n) : n;
      entry.uploadTime = static_cast<int32_t>(random());
      entry.fileSize = static_cast<int32_t>(random() % 100000);
      entry.title = "A title of a message";
      entry.source = "G0ABC";
      entry.destination = n % 3 == 0 ? "N0CALL" : "ALL";
      EncodeDirectoryEntry(entry, record);
      made.bytes.append(reinterpret_cast<const char*>(record), kDirectoryEntrySize);
      numbers.insert(entry.fileNumber);
    }
    made.distinctNumbers = numbers.size();
    return made;
  }();
  return file;
}

void BM_ReviewDirectory(benchmark::State& state) {
  BenchStation station;
  const DirectoryFile& directory = LargeDirectory();
  WriteFileIn(station.folder, kDirectoryName, directory.bytes);
  for (auto _ : state) {
    if (!ReviewDirectory() || DirectoryIndexCount() != directory.distinctNumbers) {
      state.SkipWithError("the review did not index every distinct file number");
      break;
    }
  }
  state.counters["indexed"] = DirectoryIndexCount();
  state.counters["lines_kept"] = gScrollback.available;
}
BENCHMARK(BM_ReviewDirectory)->Unit(benchmark::kMillisecond)->Apply(AddSpread);

void BM_RebuildDirectory(benchmark::State& state) {
  BenchStation station;
  const DirectoryFile& directory = LargeDirectory();
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileIn(station.folder, kDirectoryName, directory.bytes);
    // Keep 30000 days: every distinct file number stays.
    station.terminal.TypeWhenShown("How many days", "30000\r");
    station.terminal.PressWhenShown("<Press Any Key", 'x');
    state.ResumeTiming();
    RebuildDirectory();
    state.PauseTiming();
    bool rebuilt =
        FileSizeIn(station.folder, kDirectoryName) ==
            static_cast<long long>(directory.distinctNumbers) * kRecordSize &&
        FileSizeIn(station.folder, "PACSAT.BAK") == static_cast<long long>(directory.bytes.size());
    state.ResumeTiming();
    if (!rebuilt) {
      state.SkipWithError("the rebuilt file does not hold each distinct file number once");
      break;
    }
  }
}
BENCHMARK(BM_RebuildDirectory)->Unit(benchmark::kMillisecond)->Apply(AddSpread);

// Headers of the simulated satellite's kind (a tenth short log headers, the rest user files
// with titles and keywords), numbered from `firstNumber`, as 244-byte directory data packets.
std::string HeaderPackets(uint32_t count, uint32_t firstNumber, size_t& headerBytes) {
  std::vector<SimFile> files = GenerateSimFiles(count, 11, 1796083200, "N0CALL");
  std::string headers;
  for (SimFile& file : files) {
    file.number += firstNumber;
    headers += FileHeaderBytes(file);
  }
  headerBytes = headers.size();
  std::string line;
  for (size_t at = 0; at < headers.size(); at += 244) {
    std::string info = headers.substr(at, 244);
    line += DataHeader(static_cast<int>(info.size())) + info;
  }
  return line;
}

void BM_ListReceivedHeaders(benchmark::State& state) {
  constexpr uint32_t kHeaders = 200;
  BenchStation station;
  gSession.connected = true;
  gSession.directoryRequested = true;
  if (OpenDirectoryFile(kDirectoryName) != kFileOk) {
    state.SkipWithError("directory file not opened");
    return;
  }
  size_t headerBytes = 0;
  uint32_t firstNumber = 0;
  long long stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // New file numbers each time, so every header is stored as on a first request.
    std::string line = HeaderPackets(kHeaders, firstNumber, headerBytes);
    firstNumber += 0x10000;
    state.ResumeTiming();
    for (size_t at = 0; at < line.size(); ++at) {
      (void)ReceiveInterruptPlain(static_cast<uint8_t>(line[at]));
      if (ReceivedCount() >= 1024) {
        while (ByteAvailable()) HandleReceivedByte();
      }
    }
    while (ByteAvailable()) HandleReceivedByte();
    stored += kHeaders;
  }
  CloseTransferFiles();
  if (FileSizeIn(station.folder, kDirectoryName) != stored * kRecordSize) {
    state.SkipWithError("not every header was stored");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHeaders);
  double averageHeader = static_cast<double>(headerBytes) / kHeaders;
  state.counters["header_bytes"] = averageHeader;
  // Headers a 9600 bit/s line brings in a second (10 bits a byte, packet headers aside).
  double lineRate = 9600.0 / 10.0 / averageHeader;
  state.counters["line_headers_per_s"] = lineRate;
  state.counters["times_line_rate"] = benchmark::Counter(
      static_cast<double>(kHeaders) / lineRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ListReceivedHeaders)->Unit(benchmark::kMillisecond)->Apply(AddSpread);

}  // namespace

BENCHMARK_MAIN();

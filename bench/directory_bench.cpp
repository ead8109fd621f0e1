// The review and the rebuild of a large local directory file (50,000 records, one in ten a
// repeated file number), on the test doubles: what they cost the operator in real time.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

#include "console/main_screen.h"
#include "console/scrollback.h"
#include "platform/doubles/fake_process.h"
#include "platform/doubles/fake_serial_device.h"
#include "platform/doubles/faulty_files.h"
#include "platform/doubles/scripted_terminal.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/linux/linux_platform.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"
#include "store/directory_test_support.h"
#include "store/review.h"
#include "support/platform_fixture.h"

namespace {

constexpr int kRecords = 50000;

struct Station {
  Station() {
    folder = MakeTempFolder();
    files = std::make_unique<FaultyFiles>(MakeStationFolder(folder));
    clock.AddActor(&terminal);
    clock.AddActor(&serial);
    gPlatform = Platform{};
    gPlatform.terminal = &terminal;
    gPlatform.clock = &clock;
    gPlatform.files = files.get();
    gPlatform.process = &process;
    gPlatform.serial = &serial;
    ResetVideoMemory();
    ResetProgramState();
    InitialiseProgram();
    SetTerminationHandler(nullptr);
    gSettings.baudRate = 9600;
    gSettings.dataBits = 8;
    gSettings.parity = 'N';
    gSettings.stopBits = 1;
    gSettings.flowControl = 'N';
    gSettings.myCallsign = "N0CALL";
    gSettings.satelliteCallsign = "PACSAT-12";
    (void)PortPresent();
    OpenPort();
    DrawMainScreen(kMainKeyBar, true);

    std::mt19937 random(1);
    std::vector<DirectoryEntry> entries;
    for (int n = 0; n < kRecords; ++n) {
      int32_t number = n % 10 == 9 ? static_cast<int32_t>(random() % n) : n;
      DirectoryEntry entry =
          directory_test::Entry(number, static_cast<int32_t>(random()),
                                static_cast<int32_t>(random() % 100000), "A title of a message");
      entry.destination = n % 3 == 0 ? "N0CALL" : "ALL";
      entries.push_back(entry);
    }
    directoryBytes = directory_test::Records(entries);
  }
  ~Station() {
    ResetProgramState();
    gPlatform = Platform{};
    files.reset();
    RemoveTree(folder);
  }
  void WriteDirectory() {
    std::ofstream out(folder + "/PACSAT.DIR", std::ios::binary);
    out << directoryBytes;
  }

  std::string folder;
  std::string directoryBytes;
  VirtualClock clock;
  ScriptedTerminal terminal{clock};
  std::unique_ptr<FaultyFiles> files;
  FakeProcess process;
  FakeSerialDevice serial{clock};
};

void BM_ReviewDirectory(benchmark::State& state) {
  Station station;
  station.WriteDirectory();
  for (auto _ : state) {
    if (!ReviewDirectory()) state.SkipWithError("review failed");
  }
  state.counters["lines"] = gScrollback.available;
}
BENCHMARK(BM_ReviewDirectory)->Unit(benchmark::kMillisecond);

void BM_RebuildDirectory(benchmark::State& state) {
  Station station;
  for (auto _ : state) {
    state.PauseTiming();
    station.WriteDirectory();
    station.terminal.PressWhenShown("How many days", '3');
    station.terminal.PressWhenShown("How many days", '0');
    station.terminal.PressWhenShown("How many days", '0');
    station.terminal.PressWhenShown("How many days", '0');
    station.terminal.PressWhenShown("How many days", '0');
    station.terminal.PressWhenShown("How many days", 13);
    station.terminal.PressWhenShown("<Press Any Key", 'x');
    state.ResumeTiming();
    RebuildDirectory();
  }
}
BENCHMARK(BM_RebuildDirectory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

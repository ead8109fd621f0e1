// The upload pump's pacing in real time: a 20 KB file sent by PumpUploadData on the real clock
// through the tty device to a pseudo-terminal, whose master a reader thread drains and counts.
// Every byte on the line is to take its line time plus the 1 ms pause after it; a
// pseudo-terminal's line time is nil, so the pump should take about 1 ms for each byte it sends
// (data, packet headers and the data end). The figure is the pump's time against that.
//
// One iteration takes some 21 s: run it with --benchmark_repetitions=N and read the median.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "console/main_screen.h"
#include "ftl0/session.h"
#include "ftl0/session_watchdog.h"
#include "ftl0/upload.h"
#include "platform/doubles/fake_process.h"
#include "platform/linux/linux_platform.h"
#include "platform/video.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"
#include "store/transfer_files.h"
#include "support/bench_station.h"
#include "support/bench_statistics.h"
#include "support/platform_fixture.h"
#include "support/pty_pair.h"
#include "support/station_fixture.h"

namespace {

constexpr size_t kFileSize = 20 * 1024;
// Data bytes, a two-byte header for each 128-byte packet, and the two-byte data end.
constexpr size_t kLineBytes =
    kFileSize + 2 * ((kFileSize + kUploadChunkSize - 1) / kUploadChunkSize) + 2;
constexpr double kLineTimeNs = 0;  // a pseudo-terminal sends at once
constexpr int64_t kPauseNs = 1000000;

// A terminal nobody types on and nothing is drawn to.
class QuietTerminal : public Terminal {
 public:
  bool KeyReady() override { return false; }
  KeyCode ReadKey() override { return 27; }
  int Refresh(bool) override { return -1; }
  void Bell() override {}
  int VideoMode() override { return 3; }
  void Suspend() override {}
  void Resume() override {}
};

// The real clock, with a look at how the pump's delays follow each other: a step from one
// delay's end to the next of more than 3 ms means the pump was held up (by the scheduler, the
// host) for longer than the clock's pacing makes up for; the time over 1 ms of such steps is
// what the pump may lose against its 1 ms a byte.
class WatchedClock : public Clock {
 public:
  explicit WatchedClock(std::unique_ptr<Clock> real) : real_(std::move(real)) {}
  uint64_t NowMs() override { return real_->NowMs(); }
  void DelayMs(uint32_t ms) override {
    real_->DelayMs(ms);
    int64_t end = MonotonicNanoseconds();
    if (previousEnd_ != 0 && ms == 1) {
      int64_t step = end - previousEnd_;
      if (step > kHeldUpStepNs) {
        ++heldUpSteps;
        heldUpNs += step - kPauseNs;
      }
    }
    previousEnd_ = end;
  }
  void IdleWait(uint32_t maxMs) override { real_->IdleWait(maxMs); }
  DateTime LocalTime() override { return real_->LocalTime(); }
  void Restart() { previousEnd_ = 0; }

  int64_t heldUpSteps = 0;
  double heldUpNs = 0;

 private:
  static constexpr int64_t kHeldUpStepNs = 3000000;
  std::unique_ptr<Clock> real_;
  int64_t previousEnd_ = 0;
};

// Counts what reaches the master side until told to stop.
struct LineReader {
  explicit LineReader(const PtyPair& pty) : pty_(pty), thread_([this] { Run(); }) {}
  ~LineReader() {
    stop = true;
    thread_.join();
  }
  void Run() {
    while (!stop) {
      std::string bytes;
      if (pty_.Read(bytes, 20)) received += bytes.size();
    }
  }
  std::atomic<bool> stop{false};
  std::atomic<size_t> received{0};

 private:
  const PtyPair& pty_;
  std::thread thread_;
};

void BM_UploadPumpPacing(benchmark::State& state) {
  PtyPair pty;
  std::string folder = MakeTempFolder();
  if (pty.path.empty() || folder.empty()) {
    state.SkipWithError("no pseudo-terminal or folder");
    RemoveTree(folder);
    return;
  }
  QuietTerminal terminal;
  FakeProcess process;
  auto clock = std::make_unique<WatchedClock>(MakeRealClock());
  std::unique_ptr<Files> files = MakeStationFolder(folder);
  std::unique_ptr<SerialDevice> device = MakeTtyDevice(pty.path);
  gPlatform = Platform{};
  gPlatform.terminal = &terminal;
  gPlatform.clock = clock.get();
  gPlatform.files = files.get();
  gPlatform.process = &process;
  gPlatform.serial = device.get();
  ResetVideoMemory();
  ResetProgramState();
  InitialiseProgram();
  SetTerminationHandler(nullptr);
  UseTestStationSettings();
  // A pseudo-terminal has no carrier line: take its absence as the connection.
  gSettings.connectedOnDcd = false;
  if (!PortPresent()) {
    state.SkipWithError("the pseudo-terminal did not open as a serial line");
    ResetProgramState();
    gPlatform = Platform{};
    RemoveTree(folder);
    return;
  }
  OpenPort();
  DrawMainScreen(kMainKeyBar, true);
  LineReader reader(pty);

  double pumpNs = 0, sentBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string content;
    for (size_t i = 0; i < kFileSize; ++i) content += static_cast<char>('A' + i % 26);
    WriteFileIn(folder, "BENCH.OUT", content);
    // A session the server has logged in to, just now: the watchdog counts from here.
    gSession.connected = true;
    StartSessionWatchdog();
    NoteServerLogin();
    gSession.uploadRequested = true;
    gSession.transferFileName = "BENCH.OUT";
    gSession.transferFileNumber = 0x123;
    gSession.uploadOffset = 0;
    bool opened = OpenUploadFile("BENCH.OUT");
    size_t before = reader.received;
    clock->Restart();
    state.ResumeTiming();

    int64_t start = MonotonicNanoseconds();
    PumpUploadData();
    int64_t end = MonotonicNanoseconds();

    state.PauseTiming();
    // The reader takes what the pump sent; give it a moment for the last bytes.
    for (int wait = 0; wait < 100 && reader.received - before < kLineBytes; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    size_t sent = reader.received - before;
    (void)EraseFile("123.PUL");
    state.ResumeTiming();
    if (!opened || sent != kLineBytes) {
      state.SkipWithError(("the line carried " + std::to_string(sent) + " bytes").c_str());
      break;
    }
    pumpNs += static_cast<double>(end - start);
    sentBytes += static_cast<double>(sent);
  }
  ClosePort();
  ResetProgramState();
  gPlatform = Platform{};
  device.reset();
  files.reset();
  RemoveTree(folder);
  // Pump time against (line time + 1 ms) for every byte on the line, and per byte.
  state.counters["ratio"] = pumpNs / (sentBytes * (kLineTimeNs + static_cast<double>(kPauseNs)));
  state.counters["ms_per_byte"] = pumpNs / sentBytes / 1e6;
  state.counters["line_bytes"] = sentBytes / static_cast<double>(state.iterations());
  // Steps held up past the slack, and the share of the pump's time they took over 1 ms each.
  state.counters["held_up_steps"] = static_cast<double>(clock->heldUpSteps);
  state.counters["held_up_share"] = clock->heldUpNs / pumpNs;
}
BENCHMARK(BM_UploadPumpPacing)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Apply(AddSpread);

}  // namespace

BENCHMARK_MAIN();

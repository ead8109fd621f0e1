// The scenario harness's speed: a whole session of the station through the simulated TNC and
// satellite on virtual time (start-up, a directory request that lists 200 headers, a 100 KB
// download, the exit), as virtual seconds per real second. The pass is checked afterwards:
// a run whose directory file or downloaded file is not what the satellite holds is an error,
// not a figure.
#include <benchmark/benchmark.h>

#include "scenarios/transfer_scenario.h"
#include "screen/keys.h"
#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "store/stamps.h"
#include "support/bench_statistics.h"
#include "support/scenario.h"

namespace {

constexpr uint32_t kDownloadNumber = 0x1A2B;
constexpr size_t kDownloadBodySize = 100 * 1024;
constexpr uint32_t kHeaders = 200;
constexpr long long kDirectoryRecordSize = 74;

// The harness's own fixture, driven by hand instead of by a GoogleTest runner.
class HarnessPass : public ScenarioFixture {
 public:
  void TestBody() override {}

  void Prepare() {
    SetUp();
    sim.radioBitsPerSecond = 9600;
    sim.files = GenerateSimFiles(kHeaders - 1, 7, kScenarioEpoch, "N0CALL");
    SimFile big = SatelliteFile(kDownloadNumber, kDownloadBodySize, 7);
    sim.files.push_back(big);
    expectedDownloadSize = static_cast<long long>(FileContents(big).size());
    for (const char* name : {kStampFileAll, kStampFilePersonal, kStampFileBulletin}) {
      WriteStationFile(name, "00000000\r\n");
    }
    auto idle = [] { return StationIdle() && LinkField() == "STANDBY  "; };
    terminal.PressWhen(idle, keys::kF1);
    terminal.PressWhenShown("[A]ll, [B]ulletin", 'A');
    terminal.DoWhen([] { return !StationIdle(); }, [] {});
    terminal.PressWhen(idle, keys::kF2);
    for (char c : std::string("1a2b\r")) {
      terminal.PressWhenShown("Enter file number: 0x", static_cast<uint8_t>(c));
    }
    terminal.DoWhen([] { return !StationIdle(); }, [] {});
    QuitWhenIdle();
  }

  // The virtual milliseconds the session took.
  uint64_t Run() {
    uint64_t start = clock.NowMs();
    RunStation();
    return clock.NowMs() - start;
  }

  // Empty when the session did what it should.
  std::string Problem() const {
    if (!failure.empty()) return failure;
    long long directory = static_cast<long long>(ReadStationFile("PACSAT.DIR").size());
    if (directory != kHeaders * kDirectoryRecordSize) {
      return "directory file of " + std::to_string(directory) + " bytes";
    }
    if (!StationFileExists("1A2B.DL")) return "no downloaded file";
    long long downloaded = static_cast<long long>(ReadStationFile("1A2B.DL").size());
    if (downloaded != expectedDownloadSize) {
      return "downloaded file of " + std::to_string(downloaded) + " bytes";
    }
    return "";
  }

  void Finish() { TearDown(); }

  long long expectedDownloadSize = 0;
};

void BM_HarnessSession(benchmark::State& state) {
  double virtualSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pass = std::make_unique<HarnessPass>();
    pass->Prepare();
    state.ResumeTiming();
    uint64_t virtualMs = pass->Run();
    state.PauseTiming();
    std::string problem = pass->Problem();
    pass->Finish();
    pass.reset();
    state.ResumeTiming();
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      break;
    }
    virtualSeconds += static_cast<double>(virtualMs) / 1000.0;
  }
  state.counters["virtual_s"] =
      benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
  // Virtual seconds per real second of the measured part (the session, not its set-up).
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HarnessSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(AddSpread);

}  // namespace

BENCHMARK_MAIN();

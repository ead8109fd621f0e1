// The fault soak: seeded whole runs of the station through the simulator on virtual time, each
// of several passes (directory, download, upload, resumed on later passes) under a random mix
// of carrier loss, lost, garbled and added bytes on the serial line, server errors, aborts and
// refusals, busy answers, a disk that fills up and the operator's ESC, with the invariants of
// soak_checks.h checked after every pass and once more at the end.
//
// The seeds are shared out over the shards of the suite by their remainder. A failing seed is
// printed with the line that replays it alone:
//   ORBLINK_SOAK_SEED=n build/tests/test_soak      (the plan and every pass are printed)
// ORBLINK_SOAK_SEEDS=n soaks seeds 1 to n instead of the usual number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "ftl0/session.h"
#include "sim/pacsat_header.h"
#include "sim/sim_random.h"
#include "soak_checks.h"
#include "soak_plan.h"
#include "support/scenario.h"
#include "tnc/link_monitor.h"

namespace {

constexpr int kShards = 8;
constexpr uint64_t kDefaultSeeds = 200;
constexpr size_t kSeedsShownInFull = 3;  // of each shard
// Longer than any pass can last with the server's idle timeout (two minutes) and the busy
// channel's waits: a pass that is still going then has hung.
constexpr uint64_t kPassLimitMs = 10 * 60 * 1000;

uint64_t EnvNumber(const char* name, uint64_t otherwise) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return otherwise;
  return std::strtoull(text, nullptr, 10);
}

// Faults and passes over every seed this process ran, printed at its end.
struct SoakTally {
  uint64_t seeds = 0, passes = 0, links = 0;
  uint64_t carrierLosses = 0, lostBytes = 0, garbledBytes = 0, addedBytes = 0;
  uint64_t busyAnswers = 0, downloadErrors = 0, downloadAborts = 0, uploadRefusals = 0,
           uploadErrors = 0, diskFullPasses = 0, escapes = 0;
  uint64_t downloadsCompleted = 0, uploadsCompleted = 0, spoiledPartials = 0;
  std::map<std::string, std::vector<uint64_t>> failingSeeds;  // by class of fault
};
SoakTally gTally;

class SoakTallyPrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    const SoakTally& t = gTally;
    if (t.seeds == 0) return;
    std::printf(
        "fault soak: %llu seeds, %llu passes, %llu links; faults: %llu carrier losses, %llu lost, "
        "%llu garbled, %llu added bytes, %llu busy answers, %llu download errors, %llu download "
        "aborts, %llu upload refusals, %llu upload errors, %llu disk-full passes, %llu ESC; "
        "%llu downloads and %llu uploads completed; %llu partial files spoiled by the line\n",
        ull(t.seeds), ull(t.passes), ull(t.links), ull(t.carrierLosses), ull(t.lostBytes),
        ull(t.garbledBytes), ull(t.addedBytes), ull(t.busyAnswers), ull(t.downloadErrors),
        ull(t.downloadAborts), ull(t.uploadRefusals), ull(t.uploadErrors), ull(t.diskFullPasses),
        ull(t.escapes), ull(t.downloadsCompleted), ull(t.uploadsCompleted), ull(t.spoiledPartials));
    for (const auto& [kind, seeds] : t.failingSeeds) {
      std::printf("  %s: %zu seeds, e.g.", kind.c_str(), seeds.size());
      for (size_t i = 0; i < seeds.size() && i < 10; ++i) std::printf(" %llu", ull(seeds[i]));
      std::printf("\n");
    }
  }

 private:
  static unsigned long long ull(uint64_t n) { return n; }
};
const auto* const kPrinter = ::testing::AddGlobalTestEnvironment(new SoakTallyPrinter);

// One seed: the station started afresh in its own folder, run pass after pass.
class SoakRun : public ScenarioFixture {
 public:
  SoakRun(const SoakPlan& plan, bool verbose) : plan_(plan), verbose_(verbose) {
    SeedRandom(choices_, plan.seed);
  }
  void TestBody() override {}

  std::vector<SoakViolation> Run() {
    SetUp();
    sim = plan_.sim;
    for (const SoakFile& file : plan_.stationFiles) {
      WriteStationFile(file.name, file.content);
      if (file.name == "NOTES.TXT" || file.name.ends_with(".OUT"))
        input_.operatorFiles.push_back(file);
    }
    for (const SimFile& file : plan_.sim.files) input_.initialNumbers.push_back(file.number);
    input_.folder = folder;
    clock.AddActor(&watcher_);
    terminal.DoWhen([this] { return PassOver(); }, [this] { NextPass(); });
    RunStation({}, kPassLimitMs * (plan_.passes.size() + 1));
    clock.RemoveActor(&watcher_);
    if (!failure.empty()) {
      violations_.push_back({"pass-never-ended", "pass " + std::to_string(passesStarted_) + ": " +
                                                     failure + "; " + SessionFlags() + "\n" +
                                                     ScreenText()});
    } else {
      NoteSpoiledDownloads();
      CheckNow("after the run");
      if (World().tnc.carrier || World().tnc.link != SoftTncLinkPhase::kIdle) {
        violations_.push_back({"link-left-up", "the TNC's link is still up after the exit"});
      }
    }
    Tally();
    TearDown();
    return violations_;
  }

 private:
  // Notes that the pass has left the idle state, whatever the script is waiting for, and the
  // files it downloads.
  class PassWatcher : public Actor {
   public:
    PassWatcher(bool& leftIdle, std::set<uint32_t>& downloads)
        : leftIdle_(leftIdle), downloads_(downloads) {}
    uint64_t NextEventMs() override { return kNever; }
    void RunUntil(uint64_t) override {
      if (!StationIdle()) leftIdle_ = true;
      if (gSession.downloadRequested) {
        downloads_.insert(static_cast<uint32_t>(gSession.transferFileNumber));
      }
    }

   private:
    bool& leftIdle_;
    std::set<uint32_t>& downloads_;
  };

  // The size of each file's partial download, 0 when there is none.
  std::map<uint32_t, uint64_t> PartialSizes() const {
    std::map<uint32_t, uint64_t> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 5 || name.substr(name.size() - 4) != ".PDL") continue;
      char* end = nullptr;
      const unsigned long number = std::strtoul(name.c_str(), &end, 16);
      if (*end == '.') sizes[static_cast<uint32_t>(number)] = entry.file_size();
    }
    return sizes;
  }

  // What the pass that ended wrote to each partial file it downloaded may be spoiled when the
  // line lost, added or changed a byte during the pass. A partial file only grows, and resumes
  // from its size; one that is smaller than before has been kept aside and begun afresh, and
  // nothing noted of its earlier bytes counts any more.
  void NoteSpoiledDownloads() {
    const std::map<uint32_t, uint64_t> sizes = PartialSizes();
    const auto sizeOf = [](const std::map<uint32_t, uint64_t>& in, uint32_t number) {
      auto found = in.find(number);
      return found == in.end() ? uint64_t{0} : found->second;
    };
    for (auto& [number, ranges] : input_.spoiledRanges) {
      for (const auto& range : ranges) {
        if (sizeOf(sizes, number) < range.second) {
          ranges.clear();
          break;
        }
      }
    }
    const SimStats& s = World().stats;
    const uint64_t lineFaults = s.lostBytes + s.addedBytes + s.garbledBytes;
    if (lineFaults > lineFaultsAtPassStart_) {
      for (uint32_t number : passDownloads_) {
        const uint64_t from = sizeOf(partialSizesAtPassStart_, number);
        const uint64_t to = sizeOf(sizes, number);
        if (to > from) input_.spoiledRanges[number].push_back({from, to});
      }
    }
    lineFaultsAtPassStart_ = lineFaults;
    partialSizesAtPassStart_ = sizes;
    passDownloads_.clear();
  }

  static std::string SessionFlags() {
    std::string text;
    const auto flag = [&](const char* name, bool on) {
      if (on) text += std::string(text.empty() ? "" : ", ") + name;
    };
    flag("connected", gSession.connected);
    flag("connect requested", gLinkState.connectRequested);
    flag("waiting for open", gLinkState.waitingForOpen);
    flag("terminal mode", gSession.terminalMode);
    flag("directory", gSession.directoryRequested);
    flag("download", gSession.downloadRequested);
    flag("upload", gSession.uploadRequested);
    flag("session ending", gSession.sessionEnding);
    return "the station: " + (text.empty() ? std::string("idle") : text);
  }

  bool PassOver() const {
    return (passesStarted_ == 0 || leftIdle_) && StationIdle() && LinkField() == "STANDBY  ";
  }

  // Each fault once, at the first check that finds it.
  void CheckNow(const std::string& when) {
    std::vector<SoakViolation> found;
    input_.world = &World();
    CheckStationFolder(input_, found, spoiledPartials_);
    for (SoakViolation& v : found) {
      if (!seen_.insert(v.kind + v.detail).second) continue;
      v.detail = when + ": " + v.detail;
      violations_.push_back(v);
    }
    if (verbose_) {
      std::printf("--- %s\n%s", when.c_str(), ScreenText().c_str());
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::printf("  %s %ju\n", entry.path().filename().c_str(),
                    static_cast<uintmax_t>(entry.file_size()));
      }
      const std::string records = ReadStationFile("PACSAT.DIR");
      std::printf("  PACSAT.DIR holds");
      for (size_t at = 0; at + 74 <= records.size(); at += 74) {
        std::printf(" %X", LittleEndianValue(records.substr(at, 4)));
      }
      std::printf("; ORTIME.ALL %s", ReadStationFile("ORTIME.ALL").c_str());
    }
  }

  bool AnyFile(const std::string& extension, bool numbered) const {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      const size_t dot = name.find('.');
      if (dot == std::string::npos || name.substr(dot + 1) != extension) continue;
      if (!numbered) return true;
      const std::string base = name.substr(0, dot);
      char* end = nullptr;
      const unsigned long number = std::strtoul(base.c_str(), &end, 16);
      if (!base.empty() && *end == '\0' && number != 0) return true;
    }
    return false;
  }

  void NextPass() {
    files->freeBytes = -1;
    NoteSpoiledDownloads();
    if (escapeAtMs_ != 0 && clock.NowMs() > escapeAtMs_) ++escapes_;  // pressed mid-pass
    escapeAtMs_ = 0;
    CheckNow(passesStarted_ == 0 ? "before the first pass"
                                 : "after pass " + std::to_string(passesStarted_));
    if (passesStarted_ == plan_.passes.size()) {
      terminal.PressWhen([] { return StationIdle() && LinkField() == "STANDBY  "; }, keys::kAltX);
      return;
    }
    const SoakPass& pass = plan_.passes[passesStarted_++];
    leftIdle_ = false;
    KeyCode key = pass.key;
    if (key == keys::kF3 && !AnyFile("PUL", true) && !AnyFile("OUT", false)) key = keys::kF2;
    if (pass.diskFreeBytes >= 0) {
      files->freeBytes = pass.diskFreeBytes;
      ++diskFullPasses_;
    }
    // Pressed once the station is idle where it reads the key: a link that a TNC brought up
    // after an ESC (its connect was already under way) makes the station busy for a while, and
    // a key it refuses would leave the pass's dialog keys waiting.
    terminal.PressWhen([] { return StationIdle() && LinkField() == "STANDBY  "; }, key);
    if (key == keys::kF1) terminal.PressWhenShown("[A]ll, [B]ulletin", 'A');
    if (key == keys::kF2 && !AnyFile("PDL", true)) {
      const SimFile& file = plan_.sim.files[RandomBetween(choices_, 0, plan_.sim.files.size() - 1)];
      char typed[16];
      std::snprintf(typed, sizeof typed, "%x\r", file.number);
      terminal.TypeWhenShown("Enter file number: 0x", typed);
    }
    if (pass.escapeAfterMs > 0) {
      // At its time, or at once if the pass ended before (an ESC at idle does no harm).
      escapeAtMs_ = clock.NowMs() + pass.escapeAfterMs;
      terminal.PressWhen([this] { return clock.NowMs() >= escapeAtMs_ || PassOver(); },
                         keys::kEscape);
    }
    terminal.DoWhen([this] { return PassOver(); }, [this] { NextPass(); });
  }

  void Tally() {
    const SimStats& s = World().stats;
    SoakTally& t = gTally;
    ++t.seeds;
    t.passes += passesStarted_;
    t.links += s.links;
    t.carrierLosses += s.linksLost;
    t.lostBytes += s.lostBytes;
    t.garbledBytes += s.garbledBytes;
    t.addedBytes += s.addedBytes;
    t.busyAnswers += s.busyAnswers;
    t.downloadErrors += s.packetsFromServer[9];
    t.downloadAborts += s.packetsFromServer[10];
    t.uploadRefusals += s.packetsFromServer[7];
    t.uploadErrors += s.packetsFromServer[5];
    t.diskFullPasses += diskFullPasses_;
    t.escapes += escapes_;
    t.downloadsCompleted += s.downloadsCompleted;
    t.uploadsCompleted += s.uploadsCompleted;
    t.spoiledPartials += spoiledPartials_.size();
    std::vector<std::string> kinds;
    for (const SoakViolation& v : violations_) {
      if (std::find(kinds.begin(), kinds.end(), v.kind) == kinds.end()) kinds.push_back(v.kind);
    }
    for (const std::string& kind : kinds) t.failingSeeds[kind].push_back(plan_.seed);
  }

  const SoakPlan& plan_;
  const bool verbose_;
  SimRandom choices_;  // the numbers typed at the download prompt
  SoakCheckInput input_;
  std::vector<SoakViolation> violations_;
  std::set<std::string> seen_;
  size_t passesStarted_ = 0;
  bool leftIdle_ = false;
  std::set<std::string> spoiledPartials_;
  std::set<uint32_t> passDownloads_;  // the files the running pass has been fetching
  std::map<uint32_t, uint64_t> partialSizesAtPassStart_;
  uint64_t lineFaultsAtPassStart_ = 0;
  uint64_t diskFullPasses_ = 0;
  uint64_t escapes_ = 0;
  uint64_t escapeAtMs_ = 0;
  PassWatcher watcher_{leftIdle_, passDownloads_};
};

class FaultSoak : public ::testing::TestWithParam<int> {};

TEST_P(FaultSoak, EveryInvariantHoldsAfterEveryPass) {
  const uint64_t seeds = EnvNumber("ORBLINK_SOAK_SEEDS", kDefaultSeeds);
  const uint64_t only = EnvNumber("ORBLINK_SOAK_SEED", 0);
  const uint64_t shard = static_cast<uint64_t>(GetParam());
  size_t failingSeeds = 0;
  for (uint64_t seed = 1; seed <= (only != 0 ? only : seeds); ++seed) {
    if (only != 0 && seed != only) continue;
    if (seed % kShards != shard) continue;
    const SoakPlan plan = MakeSoakPlan(seed);
    if (only != 0) std::printf("%s", DescribeSoakPlan(plan).c_str());
    SoakRun run(plan, only != 0);
    const std::vector<SoakViolation> violations = run.Run();
    if (violations.empty()) continue;
    // The first few failing seeds of a shard in full, the others by their classes.
    const bool inFull = ++failingSeeds <= kSeedsShownInFull || only != 0;
    std::string text;
    std::set<std::string> kinds;
    for (size_t i = 0; i < violations.size(); ++i) {
      kinds.insert(violations[i].kind);
      if (inFull && (i < 5 || only != 0)) {
        text += "  " + violations[i].kind + ": " + violations[i].detail + "\n";
      }
    }
    if (!inFull) {
      for (const std::string& kind : kinds) text += "  " + kind + "\n";
    }
    ADD_FAILURE() << "seed " << seed << ", " << violations.size() << " failed checks:\n"
                  << text << "replay: ORBLINK_SOAK_SEED=" << seed << " build/tests/test_soak\n"
                  << (inFull ? DescribeSoakPlan(plan) : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultSoak, ::testing::Range(0, kShards));

// Seeds beyond the usual number that once broke an invariant, run every time: a changed byte
// at the id of a download's header checksum item (1906), an added byte that made directory
// data read as an empty select response (2855). (Seed 180, a header changed inside a
// directory listing, is among the usual ones.)
TEST(FaultSoakSeeds, SeedsThatOnceFailedHold) {
  for (uint64_t seed : {1906u, 2855u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const SoakPlan plan = MakeSoakPlan(seed);
    SoakRun run(plan, false);
    for (const SoakViolation& v : run.Run()) ADD_FAILURE() << v.kind << ": " << v.detail;
  }
}

}  // namespace

/*
 * Turns a seed into a plan for the fault soak and prints such a plan as text. One SimRandom runs
 * through the whole build, so adding, removing or moving a draw changes everything planned after
 * it, and old seeds then stand for other plans. The order also follows the data: the satellite's
 * files come first, then the number of passes, which bounds the pass numbers in the faults, then
 * the station folder, which is built from those files and faults, and last the passes. The text
 * output draws nothing and reads the finished plan.
 */
#include "soak_plan.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "scenarios/transfer_scenario.h"
#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "sim/sim_random.h"
#include "store/file_header.h"

namespace {

// The sizes keep a pass to a few virtual seconds, so that a thousand of them take seconds.
constexpr uint32_t kMostFiles = 8;
// Also the upper limit for the abort point and the free disk space, so both can fall inside a
// body.
constexpr uint32_t kMostBody = 3000;
constexpr uint32_t kMostPosition = 4000;  // byte faults fall inside the first few packets
constexpr uint32_t kStampAgeSeconds = 40 * 86400;

bool OneIn(SimRandom& random, uint32_t n) {
  return RandomBetween(random, 1, n) == 1;
}

// Upper case without leading zeros, so 0x1A gives "1A". The .PDL and .DL names both come from
// here, which lets PlanStation compare them as strings.
std::string Hex(uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", number);
  return text;
}

// The generator's files are kept, but their upload times may be moved and about half the bodies
// are replaced with seeded bytes, empty ones included.
void PlanSatellite(SimRandom& random, SimConfig& sim) {
  const uint32_t count = RandomBetween(random, 3, kMostFiles);
  sim.files = GenerateSimFiles(count, NextRandom(random), kScenarioEpoch, "N0CALL");
  std::set<uint32_t> times;
  for (SimFile& file : sim.files) {
    // Distinct upload times: two headers of one second would make the newest-first stamp
    // ambiguous, which is the server's matter, not the station's.
    while (!times.insert(file.uploadTime).second) ++file.uploadTime;
    // Drawn even when the body is kept, so the number of draws before the coin is the same for
    // each file.
    const uint32_t size = RandomBetween(random, 0, kMostBody);
    if (OneIn(random, 2)) file.body = SeededBytes(size, static_cast<uint32_t>(NextRandom(random)));
  }
  sim.headersPerBlockMin = 1;
  sim.headersPerBlockMax = RandomBetween(random, 1, 5);
}

// Passes count from 1. Zero must not come out of here, since an upload refusal with pass 0 means
// every pass.
int SomePass(SimRandom& random, int passes) {
  return static_cast<int>(RandomBetween(random, 1, static_cast<uint32_t>(passes)));
}

// From 0.0001 to 0.002. It is never zero, because a zero rate means the fault is off.
double SomeRate(SimRandom& random) {
  return static_cast<double>(RandomBetween(random, 1, 20)) * 1e-4;
}

// Each kind of fault has its own coin, so a plan may combine several or have none; a kind that is
// not chosen keeps its default.
void PlanFaults(SimRandom& random, int passes, SimFaults& faults, uint32_t& busyChance) {
  if (OneIn(random, 2)) {
    for (uint32_t i = RandomBetween(random, 1, 3); i > 0; --i) {
      // The braces fix the order of the two draws: the pass first, then the position. Two losses
      // may land in the same pass.
      faults.carrierLoss.push_back(
          {SomePass(random, passes), RandomBetween(random, 0, kMostPosition)});
    }
  }
  // Lost and garbled bytes are decided separately, so one plan can have both.
  for (auto* positions : {&faults.lostBytes, &faults.garbledBytes}) {
    if (!OneIn(random, 3)) continue;
    for (uint32_t i = RandomBetween(random, 1, 2); i > 0; --i) {
      positions->push_back({SomePass(random, passes), RandomBetween(random, 0, kMostPosition)});
    }
  }
  if (OneIn(random, 3)) {
    faults.garbage.push_back({SomePass(random, passes), RandomBetween(random, 0, kMostPosition),
                              RandomBetween(random, 1, 4)});
  }
  if (OneIn(random, 7)) faults.lostByteRate = SomeRate(random);
  if (OneIn(random, 7)) faults.garbledByteRate = SomeRate(random);
  if (OneIn(random, 7)) faults.addedByteRate = SomeRate(random);
  // Codes start at 1 because code 0 means that there is no server fault.
  if (OneIn(random, 7)) {
    faults.downloadError = {static_cast<int>(RandomBetween(random, 1, 16)),
                            SomePass(random, passes)};
  }
  if (OneIn(random, 7)) {
    faults.downloadAbort = true;
    faults.downloadAbortPass = SomePass(random, passes);
    faults.downloadAbortAfterBytes = RandomBetween(random, 0, kMostBody);
  }
  // One in five times one in three: about one seed in fifteen refuses uploads on every pass.
  // PlanStation and MakeSoakPlan both test for that case.
  if (OneIn(random, 5)) {
    // Every pass now and then: refusal after refusal of the same files.
    faults.uploadRefusal = {static_cast<int>(RandomBetween(random, 1, 16)),
                            OneIn(random, 3) ? 0 : SomePass(random, passes)};
  }
  if (OneIn(random, 7)) {
    faults.uploadError = {static_cast<int>(RandomBetween(random, 1, 16)), SomePass(random, passes)};
    faults.uploadErrorAtCommand = OneIn(random, 2);
  }
  if (OneIn(random, 5)) faults.busyConnects = static_cast<int>(RandomBetween(random, 1, 2));
  if (OneIn(random, 10)) busyChance = 30;
}

// A message as a real server takes it: a sound header before the body.
std::string Message(const std::string& body) {
  FileHeader header;
  header.createTime = header.modifyTime = static_cast<int32_t>(kScenarioEpoch - 3600);
  header.source = "N0CALL";
  header.uploader = "N0CALL";
  header.uploadTime = 0;
  header.downloadCount = 0;
  header.destinations = {{"ALL", std::string(6, ' '), 0}};
  header.expireTime = 0;
  header.priority = 0;
  // Sealed once the fields are set, and with the same body that is appended below. A field changed
  // after this would not be covered.
  SealFileHeader(header, body);
  return EncodeFileHeader(header) + body;
}

// Needs the satellite's files and the faults already planned, because the partial downloads are
// cut from the former and the number of messages depends on the latter.
void PlanStation(SimRandom& random, const SimConfig& sim, std::vector<SoakFile>& files) {
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%08X\r\n",
                static_cast<uint32_t>(kScenarioEpoch - kStampAgeSeconds));
  files.push_back({"ORTIME.ALL", stamp});
  files.push_back({"NOTES.TXT", "The operator's own notes.\r\n" +
                                    SeededBytes(RandomBetween(random, 0, 500), 7)});
  // Refusals on every pass meet all three messages.
  const bool refusingAll = sim.faults.uploadRefusal.code != 0 && sim.faults.uploadRefusal.pass == 0;
  for (uint32_t i = 1, n = refusingAll ? 3 : RandomBetween(random, 1, 3); i <= n; ++i) {
    const std::string body =
        "Message " + std::to_string(i) + "\r\n" +
        SeededBytes(RandomBetween(random, 0, kMostBody), static_cast<uint32_t>(NextRandom(random)));
    files.push_back({"MSG" + std::to_string(i) + ".OUT", Message(body)});
  }
  // The files are chosen before any sizes are drawn. The pointers stay valid because sim is const
  // here.
  std::vector<const SimFile*> queue;
  for (const SimFile& file : sim.files) {
    if (OneIn(random, 3)) queue.push_back(&file);
  }
  for (const SimFile* file : queue) {
    const std::string contents = FileContents(*file);
    // Mostly a download not begun; now and then one an earlier pass broke off.
    const size_t size = OneIn(random, 3) ? RandomBetween(random, 0, contents.size()) : 0;
    // A prefix of the satellite's file, as a partial download must be. The size may be zero or the
    // full length, so a .PDL can already hold the whole file.
    files.push_back({Hex(file->number) + ".PDL", contents.substr(0, size)});
  }
  if (OneIn(random, 5)) {
    const SimFile& done = sim.files[RandomBetween(random, 0, sim.files.size() - 1)];
    const std::string name = Hex(done.number) + ".DL";
    // A file with a .PDL gets no .DL beside it. No other file is drawn instead, so a finished
    // download appears in about two plans of fifteen (1/5 times 2/3), not one in five.
    if (std::none_of(files.begin(), files.end(),
                     [&](const SoakFile& f) { return f.name == Hex(done.number) + ".PDL"; })) {
      files.push_back({name, FileContents(done)});
    }
  }
}

}  // namespace

SoakPlan MakeSoakPlan(uint64_t seed) {
  SoakPlan plan;
  plan.seed = seed;
  SimRandom random;
  // The product wraps modulo 2^64, and since the multiplier is odd, no two seeds give the same
  // start value. Seed 0 still starts from a nonzero one.
  SeedRandom(random, seed * 0x9E3779B97F4A7C15ull + 0x50A4);
  SimConfig& sim = plan.sim;
  sim.seed = seed;
  sim.satelliteClockSeconds = kScenarioEpoch;
  sim.satelliteCallsign = "PACSAT-12";
  sim.stationCallsign = "N0CALL";
  sim.softwareFlow = false;  // the station uses no flow control: FTL0 is binary
  sim.radioBitsPerSecond = 9600;
  PlanSatellite(random, sim);
  const int passes = static_cast<int>(RandomBetween(random, 4, 8));
  PlanFaults(random, passes, sim.faults, sim.busyChancePercent);
  PlanStation(random, sim, plan.stationFiles);
  for (int i = 0; i < passes; ++i) {
    SoakPass pass;
    const uint32_t kind = RandomBetween(random, 0, 99);
    const bool refusingAll =
        plan.sim.faults.uploadRefusal.code != 0 && plan.sim.faults.uploadRefusal.pass == 0;
    const uint32_t uploads = refusingAll ? 60 : 30;  // out of a hundred
    // With 30 uploads, 0 to 29 is F3, 30 to 64 is F1 and 65 to 99 is F2. With 60, F3 takes 0 to 59
    // and the others 20 each.
    pass.key = kind < uploads                         ? keys::kF3
               : kind < uploads + (100 - uploads) / 2 ? keys::kF1
                                                      : keys::kF2;
    // Zero is a real limit here, a disk full from the start; only the default of -1 means no
    // limit.
    if (OneIn(random, 10)) pass.diskFreeBytes = RandomBetween(random, 0, kMostBody);
    if (OneIn(random, 20)) pass.escapeAfterMs = RandomBetween(random, 2000, 15000);
    plan.passes.push_back(pass);
  }
  return plan;
}

// The number after "@" is the pass, and "@0" on a refusal means every pass. Faults that are off
// are left out.
std::string DescribeSoakPlan(const SoakPlan& plan) {
  std::string text = "seed " + std::to_string(plan.seed) + "\n  satellite:";
  for (const SimFile& file : plan.sim.files) {
    text += " " + Hex(file.number) + " (" + std::to_string(FileContents(file).size()) +
            " bytes, up " + std::to_string(file.uploadTime) + ")";
  }
  text += "\n  station:";
  for (const SoakFile& file : plan.stationFiles) {
    text += " " + file.name + " (" + std::to_string(file.content.size()) + ")";
  }
  const SimFaults& f = plan.sim.faults;
  text += "\n  faults:";
  for (const auto& c : f.carrierLoss) {
    text += " drop-at=" + std::to_string(c.atByte) + "@" + std::to_string(c.pass);
  }
  for (const auto& b : f.lostBytes) {
    text += " lose-byte=" + std::to_string(b.atByte) + "@" + std::to_string(b.pass);
  }
  for (const auto& b : f.garbledBytes) {
    text += " garble-byte=" + std::to_string(b.atByte) + "@" + std::to_string(b.pass);
  }
  for (const auto& g : f.garbage) {
    text += " add " + std::to_string(g.count) + " after " + std::to_string(g.atByte) + "@" +
            std::to_string(g.pass);
  }
  // std::to_string writes six decimals, so even the smallest rate shows, as 0.000100.
  if (f.lostByteRate > 0) text += " lose-rate=" + std::to_string(f.lostByteRate);
  if (f.garbledByteRate > 0) text += " noise=" + std::to_string(f.garbledByteRate);
  if (f.addedByteRate > 0) text += " add-rate=" + std::to_string(f.addedByteRate);
  const auto server = [&](const char* name, const SimServerFault& fault) {
    if (fault.code != 0) {
      text += std::string(" ") + name + "=" + std::to_string(fault.code) + "@" +
              std::to_string(fault.pass);
    }
  };
  server("download-error", f.downloadError);
  server("refuse-upload", f.uploadRefusal);
  server(f.uploadErrorAtCommand ? "upload-error(command)" : "upload-error", f.uploadError);
  if (f.downloadAbort) {
    text += " abort-download=" + std::to_string(f.downloadAbortAfterBytes) + "@" +
            std::to_string(f.downloadAbortPass);
  }
  if (f.busyConnects > 0) text += " busy=" + std::to_string(f.busyConnects);
  if (plan.sim.busyChancePercent > 0) {
    text += " busy-chance=" + std::to_string(plan.sim.busyChancePercent);
  }
  text += "\n  passes:";
  for (const SoakPass& pass : plan.passes) {
    // Any key other than F1 and F2 is printed as F3, so a new kind of pass needs its own case
    // here.
    text += pass.key == keys::kF1 ? " F1" : pass.key == keys::kF2 ? " F2" : " F3";
    if (pass.diskFreeBytes >= 0)
      text += "(disk full after " + std::to_string(pass.diskFreeBytes) + ")";
    if (pass.escapeAfterMs > 0) text += "(ESC after " + std::to_string(pass.escapeAfterMs) + " ms)";
  }
  return text + "\n";
}

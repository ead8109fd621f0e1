// The SIM device's options: what each sets in the world's config, and the option each bad text
// is refused for.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

namespace {

// The fields the options set, as one text, so that a table row can say what it expects.
std::string Describe(const SimConfig& c) {
  std::string text = "seed " + std::to_string(c.seed);
  // An option without "@" leaves the pass at 0, shown as "*". A written "@0" is refused, as the
  // second table shows.
  const auto pass = [](int p) { return p == 0 ? std::string("*") : std::to_string(p); };
  // Faults are listed by kind in the fixed order below, not in the order of the options: the
  // second table row gives noise before lose-byte, yet its text has them the other way round.
  // Repeats of one kind keep their order.
  for (const auto& f : c.faults.carrierLoss)
    text += " drop " + std::to_string(f.atByte) + "@" + pass(f.pass);
  for (const auto& f : c.faults.lostBytes)
    text += " lose " + std::to_string(f.atByte) + "@" + pass(f.pass);
  for (const auto& f : c.faults.garbledBytes)
    text += " garble " + std::to_string(f.atByte) + "@" + pass(f.pass);
  for (const auto& f : c.faults.garbage) {
    text += " add " + std::to_string(f.count) + "x" + std::to_string(f.atByte) + "@" + pass(f.pass);
  }
  // std::to_string prints six decimals, so 1e-4 reads 0.000100. A rate of zero is left out, which
  // keeps the text of a default config down to its seed.
  if (c.faults.garbledByteRate > 0) text += " noise " + std::to_string(c.faults.garbledByteRate);
  if (c.faults.lostByteRate > 0) text += " lose-rate " + std::to_string(c.faults.lostByteRate);
  if (c.faults.addedByteRate > 0) text += " add-rate " + std::to_string(c.faults.addedByteRate);
  if (c.faults.busyConnects > 0) text += " busy " + std::to_string(c.faults.busyConnects);
  if (c.busyChancePercent > 0) text += " busy% " + std::to_string(c.busyChancePercent);
  const auto server = [&](const char* name, const SimServerFault& f) {
    // Code 0 stands for no fault and adds nothing to the text.
    if (f.code != 0)
      text += std::string(" ") + name + " " + std::to_string(f.code) + "@" + pass(f.pass);
  };
  server("download-error", c.faults.downloadError);
  server("refuse-upload", c.faults.uploadRefusal);
  server("upload-error", c.faults.uploadError);
  if (c.faults.downloadAbort) {
    text += " abort " + std::to_string(c.faults.downloadAbortAfterBytes) + "@" +
            pass(c.faults.downloadAbortPass);
  }
  // Compared with a fresh config, so the rate shows only when an option changed it and the default
  // is not repeated here.
  if (c.radioBitsPerSecond != SimConfig{}.radioBitsPerSecond) {
    text += " radio " + std::to_string(c.radioBitsPerSecond);
  }
  return text;
}

TEST(SimOptions, EachOptionSetsItsFault) {
  const struct {
    const char* options;
    const char* expected;
  } cases[] = {
      {"", "seed 1"},
      {"drop-at=20000,noise=1e-4,lose-byte=2840,refuse-upload=8,seed=7",
       "seed 7 drop 20000@* lose 2840@* noise 0.000100 refuse-upload 8@*"},
      {"drop-at=0@1,drop-at=500@3", "seed 1 drop 0@1 drop 500@3"},
      {"lose-byte=10,lose-byte=11@2,garble-byte=12@1,add-byte=13",
       "seed 1 lose 10@* lose 11@2 garble 12@1 add 1x13@*"},
      {"noise=0.5,lose-rate=1,add-rate=0.001",
       "seed 1 noise 0.500000 lose-rate 1.000000 add-rate 0.001000"},
      {"busy=2,busy-chance=100", "seed 1 busy 2 busy% 100"},
      {"download-error=4@2,upload-error=3,abort-download=4000@1",
       "seed 1 download-error 4@2 upload-error 3@* abort 4000@1"},
      {"radio=9600", "seed 1 radio 9600"},
      {"SEED=3,Drop-At=9,", "seed 3 drop 9@*"},  // names in any case; an empty option is none
  };
  for (const auto& c : cases) {
    // A new config for each row, so a fault set by one row cannot show up in the text of the next.
    SimConfig config;
    std::string problem;
    EXPECT_TRUE(ApplySimOptions(c.options, config, problem)) << c.options << ": " << problem;
    EXPECT_EQ(Describe(config), c.expected) << c.options;
  }
}

// An unknown name and a known name with a bad value get different messages, each quoting the
// option as written. The first bad option is the one reported: in the second row "dropat=5" is
// named although "radio=x" follows. Commas split before values are read, so "noise=0,5" is a good
// "noise=0" and then an unknown "5". Some rows sit just past a limit the other table accepts:
// busy-chance takes 100 but not 101.
TEST(SimOptions, BadOptionIsNamed) {
  const struct {
    const char* options;
    const char* problem;
  } cases[] = {
      {"noize=1e-4", "Unknown SIM option \"noize=1e-4\""},
      {"seed=7,dropat=5,radio=x", "Unknown SIM option \"dropat=5\""},
      {"drop-at", "Bad SIM option \"drop-at\""},
      {"drop-at=", "Bad SIM option \"drop-at=\""},
      {"drop-at=12x", "Bad SIM option \"drop-at=12x\""},
      {"drop-at=5@0", "Bad SIM option \"drop-at=5@0\""},
      {"drop-at=5@", "Bad SIM option \"drop-at=5@\""},
      {"drop-at=99999999999", "Bad SIM option \"drop-at=99999999999\""},
      {"noise=2", "Bad SIM option \"noise=2\""},
      {"noise=-0.1", "Bad SIM option \"noise=-0.1\""},
      {"noise=0,5", "Unknown SIM option \"5\""},
      {"refuse-upload=0", "Bad SIM option \"refuse-upload=0\""},
      {"refuse-upload=256", "Bad SIM option \"refuse-upload=256\""},
      {"seed=-1", "Bad SIM option \"seed=-1\""},
      {"busy-chance=101", "Bad SIM option \"busy-chance=101\""},
      {"radio=0", "Bad SIM option \"radio=0\""},
  };
  for (const auto& c : cases) {
    SimConfig config;
    std::string problem;
    EXPECT_FALSE(ApplySimOptions(c.options, config, problem)) << c.options;
    // The exact text is compared, so a change in the wording of either message has to be made in
    // this table too.
    EXPECT_EQ(problem, c.problem) << c.options;
  }
}

}  // namespace

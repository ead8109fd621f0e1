/*
 * Turns a comma-separated list of name=value options into changes of a SimConfig. Each name is
 * looked up in one table, whose row says what kind of value it takes, which numbers are allowed
 * and which function stores it. The value is checked in full before that function runs, so the
 * functions convert without checks of their own. Work stops at the first option that fails, with a
 * message that quotes it.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <cstdint>

#include "screen/text.h"

namespace {

// What an option's value may be: a whole number, a whole number that may name its pass
// ("N@P", every pass without it), or a chance from 0 to 1.
enum class ValueKind { kNumber, kOnPass, kRate };

// ParseValue fills only what the option's kind uses; the rest keeps its defaults, so an option
// without "@P" applies to every pass.
struct OptionValue {
  uint64_t number = 0;
  int pass = 0;  // 0: every pass
  double rate = 0;
};

struct SimOption {
  const char* name;
  ValueKind kind;
  uint64_t least, most;  // the numbers allowed (not for rates)
  void (*apply)(SimConfig& config, const OptionValue& value);
};

// Positions are held to 32 bits so that the conversion for abort-download loses nothing.
constexpr uint64_t kPositionMost = UINT32_MAX;
constexpr uint64_t kPassMost = 1000000;

// The rows that use this allow 1 to 255: 0 would switch the fault off, and the code is sent as one
// byte.
SimServerFault ServerFault(const OptionValue& value) {
  return {static_cast<int>(value.number), value.pass};
}

// Names must be in lower case here, because the typed name is lowered before the lookup. Each
// range must fit the type its function converts to.
constexpr SimOption kOptions[] = {
    {"seed", ValueKind::kNumber, 0, UINT64_MAX,
     [](SimConfig& c, const OptionValue& v) { c.seed = v.number; }},
    {"drop-at", ValueKind::kOnPass, 0, kPositionMost,
     [](SimConfig& c, const OptionValue& v) {
       // Faults kept in a list add up when their option is repeated, so
       // "drop-at=100@1,drop-at=500@2" sets both. For options that assign a field, the last one
       // wins.
       c.faults.carrierLoss.push_back({v.pass, v.number});
     }},
    {"lose-byte", ValueKind::kOnPass, 0, kPositionMost,
     [](SimConfig& c, const OptionValue& v) {
       c.faults.lostBytes.push_back({v.pass, v.number});
     }},
    {"garble-byte", ValueKind::kOnPass, 0, kPositionMost,
     [](SimConfig& c, const OptionValue& v) {
       c.faults.garbledBytes.push_back({v.pass, v.number});
     }},
    {"add-byte", ValueKind::kOnPass, 0, kPositionMost,
     [](SimConfig& c, const OptionValue& v) {
       c.faults.garbage.push_back({v.pass, v.number, 1});
     }},
    {"noise", ValueKind::kRate, 0, 0,
     [](SimConfig& c, const OptionValue& v) { c.faults.garbledByteRate = v.rate; }},
    {"lose-rate", ValueKind::kRate, 0, 0,
     [](SimConfig& c, const OptionValue& v) { c.faults.lostByteRate = v.rate; }},
    {"add-rate", ValueKind::kRate, 0, 0,
     [](SimConfig& c, const OptionValue& v) { c.faults.addedByteRate = v.rate; }},
    {"busy", ValueKind::kNumber, 0, 1000,
     [](SimConfig& c, const OptionValue& v) {
       c.faults.busyConnects = static_cast<int>(v.number);
     }},
    {"busy-chance", ValueKind::kNumber, 0, 100,
     [](SimConfig& c, const OptionValue& v) {
       c.busyChancePercent = static_cast<uint32_t>(v.number);
     }},
    {"download-error", ValueKind::kOnPass, 1, 255,
     [](SimConfig& c, const OptionValue& v) { c.faults.downloadError = ServerFault(v); }},
    {"abort-download", ValueKind::kOnPass, 0, kPositionMost,
     [](SimConfig& c, const OptionValue& v) {
       c.faults.downloadAbort = true;
       c.faults.downloadAbortPass = v.pass;
       c.faults.downloadAbortAfterBytes = static_cast<uint32_t>(v.number);
     }},
    {"refuse-upload", ValueKind::kOnPass, 1, 255,
     [](SimConfig& c, const OptionValue& v) { c.faults.uploadRefusal = ServerFault(v); }},
    {"upload-error", ValueKind::kOnPass, 1, 255,
     [](SimConfig& c, const OptionValue& v) { c.faults.uploadError = ServerFault(v); }},
    {"radio", ValueKind::kNumber, 1, 1000000,
     [](SimConfig& c, const OptionValue& v) {
       c.radioBitsPerSecond = static_cast<uint32_t>(v.number);
     }},
};

// The whole text must be the number: "12x" stops early, and a sign, a space or a number too big
// for 64 bits fails as well. number may have been written even when the result is false.
bool ParseWhole(const std::string& text, uint64_t least, uint64_t most, uint64_t& number) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  return !text.empty() && error == std::errc{} && stop == end && number >= least && number <= most;
}

bool ParseValue(const SimOption& option, const std::string& text, OptionValue& value) {
  switch (option.kind) {
    case ValueKind::kNumber:
      return ParseWhole(text, option.least, option.most, value.number);
    case ValueKind::kOnPass: {
      const size_t at = text.find('@');
      uint64_t pass = 0;
      // "4096@2" gives number 4096 on pass 2, and "4096" leaves pass at 0. "4096@0" and "4096@"
      // are refused, so every pass can only be asked for by leaving the "@" out.
      if (at != std::string::npos && !ParseWhole(text.substr(at + 1), 1, kPassMost, pass)) {
        return false;
      }
      value.pass = static_cast<int>(pass);
      // Without an "@" the position is npos, and substr then takes the whole text.
      return ParseWhole(text.substr(0, at), option.least, option.most, value.number);
    }
    case ValueKind::kRate: {
      // from_chars, not strtod: the program runs in the user's locale, whose decimal point
      // may be a comma.
      const char* end = text.data() + text.size();
      auto [stop, error] = std::from_chars(text.data(), end, value.rate);
      // from_chars also reads "inf" and "nan"; the two comparisons turn both away.
      return !text.empty() && error == std::errc{} && stop == end && value.rate >= 0 &&
             value.rate <= 1;
    }
  }
  return false;
}

const SimOption* FindOption(const std::string& name) {
  for (const SimOption& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

bool ApplySimOptions(const std::string& options, SimConfig& config, std::string& problem) {
  size_t start = 0;
  // The end itself is still a valid start, for an empty last option. For "busy=2,noise=0.01", 17
  // characters long, start goes 0, 7, 18 and the loop ends.
  while (start <= options.size()) {
    size_t comma = options.find(',', start);
    if (comma == std::string::npos) comma = options.size();
    const std::string option = options.substr(start, comma - start);
    start = comma + 1;
    // Empty options are skipped, so an empty text, a doubled comma or one at the end is no error.
    if (option.empty()) continue;
    const size_t equals = option.find('=');
    // Without an "=" the whole option is taken as the name. A known name with no value is thus
    // reported as bad, not as unknown.
    const SimOption* known = FindOption(LowerCase(option.substr(0, equals)));
    if (known == nullptr) {
      problem = "Unknown SIM option \"" + option + "\"";
      return false;
    }
    OptionValue value;
    if (equals == std::string::npos || !ParseValue(*known, option.substr(equals + 1), value)) {
      problem = "Bad SIM option \"" + option + "\"";
      return false;
    }
    // Applied at once, so options before a bad one have already changed config when false is
    // returned. The caller must not use it then.
    known->apply(config, value);
  }
  return true;
}

// The one argument parser of the subcommands: long options ("--to CALL" or "--to=CALL"),
// flags ("--gzip"), and the other arguments in order; "--" ends the options.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

struct OptionSpec {
  const char* name;       // without the "--"
  const char* valueName;  // "CALL"; nullptr for a flag
  bool repeatable = false;
};

struct ParsedArguments {
  // Each option given, with its values in order (a flag has one empty value).
  std::map<std::string, std::vector<std::string>> options;
  std::vector<std::string> positional;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The value of an option given once; empty when it was not given.
  std::string Value(const std::string& name) const;
  // Every value of a repeatable option.
  std::vector<std::string> Values(const std::string& name) const;
};

// False, with `error` saying what in one line, for an unknown option, a missing value, a
// value given to a flag, or an option given twice that may be given only once.
[[nodiscard]] bool ParseArguments(const std::vector<std::string>& arguments,
                                  std::span<const OptionSpec> options, ParsedArguments& parsed,
                                  std::string& error);

// A decimal number from `min` to `max`, digits only.
[[nodiscard]] bool ParseDecimal(const std::string& text, uint32_t min, uint32_t max,
                                uint32_t& value);

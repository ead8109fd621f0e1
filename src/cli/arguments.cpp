/*
 * Splits a command line into positional arguments and long options checked against a table, and
 * parses bounded decimal numbers. ParseArguments fills a ParsedArguments, which Value and Values
 * then query by option name without the dashes. When it fails, error holds the message and parsed
 * keeps what was read up to then.
 */
#include "cli/arguments.h"

namespace {

const OptionSpec* FindOption(std::span<const OptionSpec> options, const std::string& name) {
  for (const OptionSpec& option : options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

std::string ParsedArguments::Value(const std::string& name) const {
  auto found = options.find(name);
  // The last value given wins; an absent option and an empty value both give "".
  return found == options.end() || found->second.empty() ? "" : found->second.back();
}

std::vector<std::string> ParsedArguments::Values(const std::string& name) const {
  auto found = options.find(name);
  return found == options.end() ? std::vector<std::string>{} : found->second;
}

bool ParseArguments(const std::vector<std::string>& arguments, std::span<const OptionSpec> options,
                    ParsedArguments& parsed, std::string& error) {
  parsed = ParsedArguments{};
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument and a lone "-" are positional, as is everything after "--".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      parsed.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument[1] != '-') {
      error = "unknown option " + argument;
      return false;
    }
    const size_t equals = argument.find('=');
    // In "--port=x" equals is 6, so the name is the 4 characters from index 2; without "=" npos
    // takes the rest.
    const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    const OptionSpec* option = FindOption(options, name);
    if (option == nullptr) {
      error = "unknown option --" + name;
      return false;
    }
    std::string value;
    if (option->valueName == nullptr) {
      if (equals != std::string::npos) {
        error = "--" + name + " takes no value";
        return false;
      }
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken even when it starts with a dash.
      value = arguments[++i];
    } else {
      error = "--" + name + " needs a value (" + option->valueName + ")";
      return false;
    }
    // An option without a value stores an empty string, so its key shows that it was given and a
    // repeat is noticed.
    std::vector<std::string>& values = parsed.options[name];
    if (!values.empty() && !option->repeatable) {
      error = "--" + name + " is given more than once";
      return false;
    }
    values.push_back(value);
  }
  return true;
}

bool ParseDecimal(const std::string& text, uint32_t min, uint32_t max, uint32_t& value) {
  // Nine digits reach at most 999999999, which fits uint32_t, so the sum cannot overflow; leading
  // zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  uint32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  if (number < min || number > max) return false;
  value = number;
  return true;
}

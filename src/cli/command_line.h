// What the subcommands share: their exit codes, and reading "--name VALUE" / "--name=VALUE"
// options off a command line.
#pragma once

#include <string>
#include <vector>

#include "cli/command_io.h"  // the exit codes

// Walks a command line. An argument "--name=value" is split at its "="; options end at "--".
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}
  bool AtEnd() const { return next_ >= arguments_.size(); }
  // The next argument is an option (and not the "--" that ends them, which is taken).
  bool NextIsOption();
  // The option's name, "--" included, and whether it came with "=value".
  std::string TakeOption();
  // The option's value: the text after its "=", else the next argument. False when there is
  // none.
  [[nodiscard]] bool TakeValue(std::string& value);
  // True when the option had no "=value" of its own.
  bool OptionWithoutValue() const { return !pendingValue_; }
  std::string TakeOperand() { return arguments_[next_++]; }

 private:
  const std::vector<std::string>& arguments_;
  size_t next_ = 0;
  bool optionsEnded_ = false;
  bool pendingValue_ = false;
  std::string value_;
};

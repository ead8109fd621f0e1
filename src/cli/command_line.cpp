/*
 * Walks the argument list with one shared index, telling options from operands and splitting off
 * their values as the caller asks.
 */
#include "cli/command_line.h"

bool ArgumentReader::NextIsOption() {
  if (AtEnd() || optionsEnded_) return false;
  const std::string& argument = arguments_[next_];
  if (argument == "--") {
    optionsEnded_ = true;
    // Taking the "--" may leave the reader at its end, so AtEnd has to be asked again before
    // TakeOperand.
    ++next_;
    return false;
  }
  return argument.size() > 1 && argument[0] == '-';
}

std::string ArgumentReader::TakeOption() {
  std::string option = arguments_[next_++];
  // Only the first "=" splits: "--to=A=B" gives the option "--to" and the value "A=B".
  const size_t equals = option.find('=');
  pendingValue_ = equals != std::string::npos;
  if (pendingValue_) {
    value_ = option.substr(equals + 1);
    option.resize(equals);
  }
  return option;
}

bool ArgumentReader::TakeValue(std::string& value) {
  if (pendingValue_) {
    value = value_;
    pendingValue_ = false;
    return true;
  }
  if (AtEnd()) return false;
  value = arguments_[next_++];
  return true;
}

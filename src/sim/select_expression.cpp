/*
 * Reads a select expression in postfix form into steps, and evaluates those steps against a
 * header's items with a stack of truth values. The table of operators serves both: parsing takes
 * from it which values are allowed, evaluation takes the test.
 */
#include "sim/select_expression.h"

namespace {

char Folded(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Both sides are compared as unsigned numbers of up to four bytes, so their widths may differ.
bool LaterThan(const std::string& itemData, const std::string& value) {
  return LittleEndianValue(itemData) > LittleEndianValue(value);
}

// The expression's value is the pattern, hence the swapped arguments.
bool Matches(const std::string& itemData, const std::string& value) {
  return WildcardMatch(value, itemData);
}

bool NumberValue(const std::string& value) {
  return !value.empty() && value.size() <= 4;
}
bool AnyValue(const std::string&) {
  return true;
}

struct SelectOperator {
  uint8_t code;
  bool (*valueAllowed)(const std::string& value);
  bool (*test)(const std::string& itemData, const std::string& value);
};

constexpr SelectOperator kOperators[] = {
    {kSelectLaterThan, NumberValue, LaterThan},
    {kSelectMatches, AnyValue, Matches},
};

const SelectOperator* OperatorOf(uint8_t code) {
  for (const SelectOperator& op : kOperators) {
    if (op.code == code) return &op;
  }
  return nullptr;
}

}  // namespace

// `depth` is the number of results evaluation would have on its stack. Two tests and an AND take
// it to 1, 2 and back to 1, and the end code is accepted only at 1 and as the last byte. On
// failure `steps` may be partly filled.
bool ParseSelectExpression(const std::string& expression, std::vector<SelectStep>& steps) {
  steps.clear();
  int depth = 0;
  size_t p = 0;
  while (p < expression.size()) {
    const uint8_t code = static_cast<uint8_t>(expression[p]);
    if (code == kSelectEnd) return depth == 1 && p + 1 == expression.size();
    if (code == kSelectAnd) {
      if (depth < 2) return false;
      --depth;
      steps.push_back({kSelectAnd, 0, {}});
      ++p;
      continue;
    }
    const SelectOperator* op = OperatorOf(code);
    // A test needs four bytes before its value: the code, the item id with its low byte first, and
    // the value's length.
    if (op == nullptr || p + 4 > expression.size()) return false;
    const uint16_t item = static_cast<uint16_t>(static_cast<uint8_t>(expression[p + 1]) |
                                                static_cast<uint8_t>(expression[p + 2]) << 8);
    const size_t length = static_cast<uint8_t>(expression[p + 3]);
    if (p + 4 + length > expression.size()) return false;
    std::string value = expression.substr(p + 4, length);
    if (!op->valueAllowed(value)) return false;
    steps.push_back({code, item, std::move(value)});
    ++depth;
    p += 4 + length;
  }
  return false;
}

bool SelectMatches(const std::vector<SelectStep>& steps, const std::vector<PacsatItem>& items) {
  std::vector<bool> stack;
  for (const SelectStep& step : steps) {
    if (step.op == kSelectAnd) {
      if (stack.size() < 2) return false;
      const bool b = stack.back();
      stack.pop_back();
      stack.back() = stack.back() && b;
      continue;
    }
    const SelectOperator* op = OperatorOf(step.op);
    const PacsatItem* item = FindItem(items, step.item);
    // An item the header lacks makes the test false, not the whole evaluation an error.
    stack.push_back(op != nullptr && item != nullptr && op->test(item->data, step.value));
  }
  return stack.size() == 1 && stack.back();
}

// On a mismatch only the latest star is retried, taking one more character each time. With "A*C"
// and "abcxc" the first c matches too early, so the star grows to "bcx" and the last c fits.
bool WildcardMatch(const std::string& pattern, const std::string& text) {
  size_t p = 0, t = 0;
  size_t starAt = std::string::npos, resumeAt = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = t;
    } else if (p < pattern.size() && Folded(pattern[p]) == Folded(text[t])) {
      ++p;
      ++t;
    } else if (starAt != std::string::npos) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // An empty pattern therefore matches only an empty text.
  return p == pattern.size();
}

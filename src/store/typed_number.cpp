/*
 * Refuses blank and "$" answers before the number parser sees them, and cuts 64-bit times to 32
 * bits.
 */
#include "store/typed_number.h"

#include <limits>

bool ParseDecimalAnswer(const ShortString& text, int32_t& value) {
  size_t at = text.find_first_not_of(' ');
  if (at == ShortString::npos) {
    value = 0;
    return false;
  }
  // Stepping over a sign lets "-$10" be refused like "$10"; ParseNumber still gets the whole text.
  if (text[at] == '+' || text[at] == '-') ++at;
  if (at < text.size() && text[at] == '$') {
    value = 0;
    return false;
  }
  return ParseNumber(text, value);
}

int32_t ClampToTime(int64_t seconds) {
  if (seconds < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (seconds > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(seconds);
}

/*
 * Turns the session's selection flags into a kind, the kind into a postfix expression, and the
 * expression into a select command. Each term is an operator byte, a two-byte item number with the
 * low byte first, a length byte and the value.
 */
#include "ftl0/selection_expression.h"

#include "ftl0/packet.h"
#include "ftl0/session.h"

namespace {

constexpr char kAnd = 0x01;
constexpr char kEnd = 0x00;

ShortString Bytes(std::initializer_list<uint8_t> bytes) {
  ShortString text;
  for (uint8_t b : bytes) text += static_cast<char>(b);
  return text;
}

// Upload time (item 0x0012) against the stamp.
ShortString TimeTerm(const ShortString& stamp) {
  // Padding and cutting keep the value at the four bytes announced before it, even for a short or
  // empty stamp.
  return Bytes({0x90, 0x12, 0x00, 0x04}) + (stamp + ShortString(4, '\0')).substr(0, 4);
}

// Destination (item 0x0014) against a pattern in which "*" stands for any run of characters.
ShortString DestinationTerm(const ShortString& pattern) {
  return Bytes({0x84, 0x14, 0x00, static_cast<uint8_t>(pattern.size())}) + pattern;
}

}  // namespace

SelectionKind CurrentSelectionKind() {
  // The first flag set wins, in this order; selectAll is not consulted, as All is also the
  // fallback.
  if (gSession.selectBulletin) return SelectionKind::kBulletin;
  if (gSession.selectPersonal) return SelectionKind::kPersonal;
  if (gSession.selectSearch) return SelectionKind::kSearch;
  return SelectionKind::kAll;
}

bool BuildSelectionExpression(SelectionKind kind, const ShortString& stamp,
                              const ShortString& pattern, ShortString& expression) {
  expression.clear();
  switch (kind) {
    case SelectionKind::kAll:
      expression = TimeTerm(stamp) + kEnd;
      break;
    case SelectionKind::kBulletin:
      expression = DestinationTerm("all*") + TimeTerm(stamp) + kAnd + kEnd;
      break;
    case SelectionKind::kPersonal:
    case SelectionKind::kSearch:
      // Checked before the pattern's size goes into a one-byte length; the expression stays empty
      // on refusal.
      if (pattern.size() > kSelectionPatternMax) return false;
      // The destination term takes 4 + n + 2 bytes, the time term 8, the two closing bytes 2: a
      // pattern of 64 gives exactly 80.
      expression = DestinationTerm("*" + LowerCase(pattern) + "*") + TimeTerm(stamp) + kAnd + kEnd;
      break;
  }
  return expression.size() <= kSelectionMax;
}

ShortString SelectCommandPacket(const ShortString& expression) {
  ShortString packet;
  packet += static_cast<char>(expression.size());
  packet += static_cast<char>(packet_type::kSelectCommand);
  return packet + expression;
}

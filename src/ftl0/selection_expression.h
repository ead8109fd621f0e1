// The selection expressions of the select command: postfix terms over header items, the
// upload time against the request stamp and the destination against a pattern.
#pragma once

#include "screen/text.h"

constexpr size_t kSelectionMax = 80;
// The longest callsign or search argument whose expression fits: 16 + n bytes.
constexpr size_t kSelectionPatternMax = kSelectionMax - 16;

enum class SelectionKind { kAll, kBulletin, kPersonal, kSearch };

// The kind whose flag is set in the session (All when none is).
SelectionKind CurrentSelectionKind();
// The expression for `kind` with the four stamp bytes; `pattern` is the callsign or the search
// argument (lower-cased here). False when it would be longer than kSelectionMax bytes.
[[nodiscard]] bool BuildSelectionExpression(SelectionKind kind, const ShortString& stamp,
                                            const ShortString& pattern, ShortString& expression);
// Length byte, type 16, expression.
ShortString SelectCommandPacket(const ShortString& expression);

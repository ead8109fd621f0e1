// The wait for a byte that flow control holds back (CTS low, or an XOFF from the TNC). Such a
// byte is never sent: a TNC that refused it would lose it. The wait cannot hang the program
// either: after a few seconds the terminal area says, once, that the TNC is holding the line
// and that sending goes on when it is released; ESC gives the held byte up, and so does the end
// of the link the byte was for.
#pragma once

#include <cstdint>

// A hold this long is shown in the terminal area.
constexpr uint32_t kHoldNoticeMs = 3000;

// Returns at once when nothing holds the line; otherwise waits in 1 ms steps until the TNC
// releases it. False when the byte must not be sent: ESC was pressed (the key stays waiting for
// the operation that waits to see), the carrier of a session went, or an earlier byte was given
// up and the TNC still holds the line (bytes are then dropped at once until it releases it).
[[nodiscard]] bool WaitForSendRelease();

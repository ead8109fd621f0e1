/*
 * Polls CurrentSendHold in 1 ms steps until the line is free, so that WriteByte can ask before it
 * transmits. A refusal is remembered in sendGivenUp, which makes later calls fail at once, and a
 * call that finds the line free clears it.
 */
#include "serial/send_hold.h"

#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "shell/settings.h"

namespace {

const char* HoldReason(SendHold hold) {
  return hold == SendHold::kCtsLow ? "CTS low" : "XOFF received";
}

bool GiveUp() {
  gSerialPort.sendGivenUp = true;
  WriteHighlighted("*** Nothing goes to the TNC until it releases the line");
  return false;
}

}  // namespace

bool WaitForSendRelease() {
  SendHold hold = CurrentSendHold();
  if (hold == SendHold::kNone) {
    gSerialPort.sendGivenUp = false;
    return true;
  }
  if (gSerialPort.sendGivenUp) return false;
  const uint64_t start = gPlatform.clock->NowMs();
  // Sampled once, before the loop: a wait that began without a carrier is not ended by the carrier
  // test below.
  const bool session = CarrierDetectReceived(gSettings.connectedOnDcd);
  bool shown = false;
  while (hold != SendHold::kNone) {
    if (!shown && gPlatform.clock->NowMs() - start >= kHoldNoticeMs) {
      // Past column 1 the line already holds text, so the notice starts on a new one.
      if (WhereX() > 1) WriteLine();
      WriteHighlighted(ShortString("*** The TNC holds the line (") + HoldReason(hold) +
                       "): goes on when released, ESC stops");
      shown = true;
    }
    if (EscapeWaiting()) return GiveUp();
    // The link this byte was for is gone: it would only reach the TNC's command interpreter.
    if (session && !CarrierDetectReceived(gSettings.connectedOnDcd)) return GiveUp();
    gPlatform.clock->DelayMs(1);
    hold = CurrentSendHold();
  }
  return true;
}

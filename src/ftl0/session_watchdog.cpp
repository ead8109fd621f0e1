// The watchdog's state lives in gSession (linkUpMs, lastActivityMs, bytesSentUnheard,
// loggedIn): set when the link comes up, moved on by every byte of the session and by the
// upload pump, read with each reading of the carrier.
#include "ftl0/session_watchdog.h"

#include "console/command_keys.h"
#include "ftl0/session.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "shell/settings.h"

namespace {

uint64_t Now() {
  return gPlatform.clock->NowMs();
}

ShortString LimitText() {
  return DecimalText(static_cast<int32_t>(kSessionSilenceLimitMs / 1000)) + " seconds.";
}

// How long the server may stay silent now: the limit, and the time the bytes given to the
// TNC since it was last heard may still take on the air.
uint64_t SilenceAllowedMs() {
  return kSessionSilenceLimitMs +
         static_cast<uint64_t>(gSession.bytesSentUnheard) * 1000 / kSlowestUplinkBytesPerSecond;
}

}  // namespace

void StartSessionWatchdog() {
  gSession.linkUpMs = Now();
  gSession.lastActivityMs = gSession.linkUpMs;
  gSession.bytesSentUnheard = 0;
  gSession.loggedIn = false;
}

void NoteServerHeard() {
  gSession.lastActivityMs = Now();
  gSession.bytesSentUnheard = 0;
}

void NoteServerLogin() {
  gSession.loggedIn = true;
}

void NoteStationSent(uint32_t bytes) {
  gSession.lastActivityMs = Now();
  gSession.bytesSentUnheard += bytes;
}

void CheckSessionWatchdog() {
  if (!gSession.connected || gSession.terminalMode || gSession.sessionEnding) return;
  uint64_t now = Now();
  const ShortString& satellite = gSettings.satelliteCallsign;
  if (!gSession.loggedIn && now - gSession.linkUpMs >= kSessionSilenceLimitMs) {
    WriteLine();
    WriteLine("No login from " + satellite + " in " + LimitText());
  } else if (now - gSession.lastActivityMs >= SilenceAllowedMs()) {
    WriteLine();
    WriteLine("Nothing from " + satellite + " for " + LimitText());
  } else {
    return;
  }
  AbortAndDisconnect();
}

// The watchdog's state lives in gSession (linkUpMs, lastActivityMs, bytesSentUnheard,
// serverHeard, loggedIn): set when the link comes up, moved on by every byte of the session
// and by the upload pump, read with each reading of the carrier. A received byte only raises
// serverHeard (no clock reading for each byte); the time is taken when the watchdog or the
// pump next looks, so the silence is measured late by one look at most, never early.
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

// The server's bytes since the last look count as heard at `now`.
void TakeServerHeard(uint64_t now) {
  if (!gSession.serverHeard) return;
  gSession.serverHeard = false;
  gSession.lastActivityMs = now;
  gSession.bytesSentUnheard = 0;
}

}  // namespace

void StartSessionWatchdog() {
  gSession.linkUpMs = Now();
  gSession.lastActivityMs = gSession.linkUpMs;
  gSession.bytesSentUnheard = 0;
  gSession.serverHeard = false;
  gSession.loggedIn = false;
}

void NoteServerHeard() {
  gSession.serverHeard = true;
}

void NoteServerLogin() {
  gSession.loggedIn = true;
}

void NoteStationSent(uint32_t bytes) {
  const uint64_t now = Now();
  TakeServerHeard(now);
  gSession.lastActivityMs = now;
  gSession.bytesSentUnheard += bytes;
}

void CheckSessionWatchdog() {
  if (!gSession.connected || gSession.terminalMode || gSession.sessionEnding) return;
  uint64_t now = Now();
  TakeServerHeard(now);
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

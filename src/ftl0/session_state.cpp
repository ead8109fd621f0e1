/*
 * Holds the session record; EndSession raises its flag before the TNC call, so a nested call
 * returns at once.
 */
#include "ftl0/session.h"
#include "tnc/tnc_modes.h"

SessionState gSession;

void ResetSessionState() {
  gSession = SessionState{};
}

void EndSession() {
  if (gSession.sessionEnding) return;
  gSession.sessionEnding = true;
  SetTncMode(TncMode::kDisconnect);
}

// The command keys: one key read and carried out per call, from the main loop and from the
// upload pump. Which keys are taken depends on the link and the terminal/server mode.
#pragma once

extern bool printerEcho;
extern bool reviewReloadNeeded;

void ResetCommandKeys();

// Busy: a link is up, terminal mode is on, or a connect is pending.
bool ProgramBusy();
void HandleCommandKey();
// ESC: the open transfer file closed, the pending operation dropped when no link is up, the
// link field back to STANDBY, and the TNC told to disconnect. Also the first step of the end
// on SIGTERM and SIGHUP.
void AbortAndDisconnect();

// The one record of the exchange with the satellite's file server: the link and mode flags,
// the pending operation, the selection kind, and the numbers of the current transfer. Shared
// by the FTL0 client, the command keys and the link monitor; touched only on the main thread.
#pragma once

#include <cstdint>

#include "screen/text.h"

struct SessionState {
  bool connected = false;
  bool terminalMode = false;
  bool directoryRequested = false;
  bool downloadRequested = false;
  bool uploadRequested = false;
  bool selectAll = false;
  bool selectBulletin = false;
  bool selectPersonal = false;
  bool selectSearch = false;
  uint16_t filesSelected = 0;
  // The download command went out on this link: only then is file data taken.
  bool downloadCommandSent = false;
  int32_t downloadFileNumber = 0;
  int32_t transferFileNumber = 0;
  int32_t uploadOffset = 0;
  int32_t downloadOffset = 0;
  uint8_t serverVersion = 0;
  ShortString loginTimeText;     // at most 25 characters
  ShortString transferFileName;  // at most 80 characters
  ShortString searchArgument;
};

extern SessionState gSession;

void ResetSessionState();

// The server's login response (packet type 2), whatever the flags: shows the login and sends
// the first command of the pending operation.
void HandleLoginResponse(const uint8_t* info, int32_t length);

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
  // The program has decided to end the session on this link (a protocol error, a full disk,
  // ESC, the server's last answer, the watchdog): until the next link comes up, received bytes
  // are shown, never handled as packets, so nothing more is written, renamed or answered.
  bool sessionEnding = false;
  // The session watchdog's record: when the link came up, when the server was last heard or
  // the upload pump last gave the TNC bytes, how many it gave since the server was heard, and
  // whether the server's login has arrived on this link.
  uint64_t linkUpMs = 0;
  uint64_t lastActivityMs = 0;
  uint32_t bytesSentUnheard = 0;
  bool serverHeard = false;  // a byte of the session came since the watchdog last looked
  bool loggedIn = false;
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

// The decision to end the session on this link, whatever its cause: from now until the next
// link comes up no received byte is an FTL0 packet. The TNC is told to disconnect once; a
// session already ending sends nothing more.
void EndSession();

// The server's login response (packet type 2), whatever the flags: shows the login and sends
// the first command of the pending operation.
void HandleLoginResponse(const uint8_t* info, int32_t length);

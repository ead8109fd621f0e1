/*
 * Answers the server's login: its time and version go into the session record, the watchdog stops
 * waiting for a login, and only then does the pending operation's first command go out.
 */
#include <algorithm>
#include <cstring>

#include "console/events.h"
#include "ftl0/directory_request.h"
#include "ftl0/download.h"
#include "ftl0/session.h"
#include "ftl0/session_watchdog.h"
#include "ftl0/upload.h"
#include "store/time_conv.h"

namespace {

constexpr int32_t kLoginInfoSize = 5;  // login time (4 bytes), flags
constexpr size_t kLoginTimeTextMax = 25;

}  // namespace

void HandleLoginResponse(const uint8_t* info, int32_t length) {
  // A short login response reads its missing bytes as 0.
  uint8_t bytes[kLoginInfoSize] = {};
  // Bytes past the fifth are ignored, and a negative length copies nothing.
  std::memcpy(bytes, info, static_cast<size_t>(std::clamp(length, 0, kLoginInfoSize)));
  gSession.loginTimeText = TimeText(BytesToLong(bytes)).substr(0, kLoginTimeTextMax);
  // Only the low two bits of the flags count: 0x0D gives 1.
  gSession.serverVersion = bytes[4] & 0x03;
  NoteServerLogin();
  ShowEvent(kLoggedInEvent, gSession.loginTimeText);
  if (gSession.uploadRequested) SendUploadCommand();
  if (gSession.downloadRequested) SendDownloadCommand();
  if (gSession.directoryRequested) SendSelectCommand();
}

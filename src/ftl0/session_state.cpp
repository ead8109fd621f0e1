#include "ftl0/session.h"

SessionState gSession;

void ResetSessionState() {
  gSession = SessionState{};
}

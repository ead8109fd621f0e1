// The link monitor: follows the TNC's carrier-detect line to tell when a connection to the
// satellite comes up and goes down, and is the one place where received bytes are taken from
// the ring: to the FTL0 receiver while a server-mode link is up, to the terminal area
// otherwise, where it also watches the TNC's text for the satellite's busy and open lines.
#pragma once

#include <cstdint>

#include "screen/text.h"

struct LinkState {
  bool connectRequested = false;
  bool waitingForOpen = false;
  ShortString tncLine;  // bytes routed to the terminal since the last CR, upper-cased
  uint8_t lastReceivedByte = 0;
};

extern LinkState gLinkState;

void ResetLinkState();

void CheckLink();
// Takes exactly one byte from the ring; only when ByteAvailable.
void HandleReceivedByte();
void SendTypedKey(uint8_t character);

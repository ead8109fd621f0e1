// The link monitor: follows the TNC's carrier-detect line to tell when a connection to the
// satellite comes up and goes down, and is the one place where received bytes are taken from
// the ring: to the FTL0 receiver while a server-mode link is up, to the terminal area
// otherwise, where it also watches the TNC's text for the satellite's busy and open lines and
// for its connect text, after which it holds the bytes until the carrier says what they are.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text.h"

struct LinkState {
  bool connectRequested = false;
  bool waitingForOpen = false;
  ShortString tncLine;  // bytes routed to the terminal since the last CR, upper-cased
  uint8_t lastReceivedByte = 0;
  // The bytes after the TNC's connect text, held for the carrier: a network serial server may
  // report it a second after the satellite's login has arrived.
  bool holdingSessionStart = false;
  uint64_t holdStartMs = 0;
  std::string heldBytes;
  // The carrier may also come before the connect text (a network serial server can pass its
  // modem report ahead of the data before it): until the server's first packet begins, a line
  // that starts as the TNC's text does is shown, not taken as a packet.
  bool beforeFirstPacket = false;
  bool inTncText = false;
};

extern LinkState gLinkState;

void ResetLinkState();

// How long the bytes after the connect text wait for the carrier before they are shown.
constexpr uint32_t kSessionStartHoldMs = 3000;

void CheckLink();
// Takes exactly one byte from the ring; only when ByteAvailable.
void HandleReceivedByte();
void SendTypedKey(uint8_t character);

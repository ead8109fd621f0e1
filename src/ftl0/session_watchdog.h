// The session watchdog: a server-mode link on which the server never logs in, or on which the
// program waits for the server and nothing arrives, is ended after a bounded time as if the
// operator had pressed ESC. A TNC does not always notice a silent link (a soundcard modem's
// link layer may wait 300 s before it gives up a link it only receives on).
#pragma once

#include <cstdint>

constexpr uint32_t kSessionSilenceLimitMs = 60000;
// What the slowest uplink carries of an upload per second (1200 bit/s with the AX.25 frames
// around the data): the server answers an upload only once it holds the whole file, and the
// TNC may still be sending what it was given long after the last byte left the program.
constexpr uint32_t kSlowestUplinkBytesPerSecond = 100;

// A link has come up: the wait for the login begins.
void StartSessionWatchdog();
// A byte of the session arrived: the server is there.
void NoteServerHeard();
void NoteServerLogin();
// The upload pump gave the TNC `bytes` for the server: the wait for the server begins once
// they can have reached it.
void NoteStationSent(uint32_t bytes);
// Ends the session when the login or the server's next byte is overdue. Called with each
// reading of the carrier.
void CheckSessionWatchdog();

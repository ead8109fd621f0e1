// The main thread's wake signal: a pipe whose read end the idle wait polls. Device reader
// threads and the termination signal handler write a byte to it; the idle wait drains it.
#pragma once

// Creates the pipe once; later calls do nothing.
void OpenWakePipe();
// The read end, or -1 before OpenWakePipe.
int WakePipeReadEnd();
// Async-signal-safe: writes one byte to the pipe (a full pipe already wakes the reader).
void SignalWakePipe();
// Reads away everything written so far.
void DrainWakePipe();

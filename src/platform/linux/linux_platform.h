// The real platform services on Linux.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

// The station folder `folder` (the current directory in the program).
std::unique_ptr<Files> MakeStationFolder(const std::string& folder);
// Monotonic time with nanosleep; the idle wait polls the terminal and the device threads' wake
// signal.
std::unique_ptr<Clock> MakeRealClock();
// The ncursesw presenter of the video memory and its key decoder, on standard input/output;
// nullptr when those are not a terminal curses can drive.
std::unique_ptr<Terminal> MakeCursesTerminal();
// Ends curses and leaves the last screen readable in the terminal above the shell's prompt.
// Called at the program's end (also at exit and by the terminal's destructor); safe to call
// more than once.
void EndTerminal();
// Environment, child programs, exit. With `stationSignals` it installs the station's
// SIGTERM/SIGHUP/SIGINT handling; the subcommands keep the signals' usual effect.
std::unique_ptr<Process> MakeLinuxProcess(bool stationSignals = true);
// For the subcommands: standard input is a terminal.
bool StandardInputIsTerminal();
// How the tty device reads its modem lines (TIOCM_* bits): TIOCMGET unless a test puts a stand-in
// beside a pseudo-terminal, which has none. False when the line has no modem lines.
using ModemLinesReader = bool (*)(int fd, int& lines);
// A local serial device through termios.
std::unique_ptr<SerialDevice> MakeTtyDevice(const std::string& path,
                                            ModemLinesReader readLines = nullptr);
// A TNC behind an RFC 2217 server.
std::unique_ptr<SerialDevice> MakeRfc2217Device(const std::string& host, int port);

// For device threads: a received byte or a line change is there; ends an idle wait early.
void WakeMainThread();

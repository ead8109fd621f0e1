// The real program against the TNC on a pseudo-terminal (pty_tnc.h), with a configuration of
// two command sections: the bytes it must send at start-up and at the end, and waits for the
// screens of a station whose start-up is over.
#pragma once

#include <string>

#include "pty_tnc.h"
#include "terminal_fixture.h"

inline const std::string kCtrlC = "\x03";

// Start-up: the KISS exit, a CR, the disconnect, the start-up modes, the start section; each
// row after Ctrl-C, the program's way into the TNC's command mode.
inline const std::string kStartBytes = std::string("\xC0\xFF\xC0\x0D", 4) + "\r" +  //
                                       kCtrlC + "Disconn\r" +                       //
                                       kCtrlC + "conmode trans\rfull on\rcono of\rmon on\r" +
                                       kCtrlC + "mycall N0CALL\rtxdelay 30\r";
// The shut-down's converse modes and the end section.
inline const std::string kShutDownBytes =
    kCtrlC + "conmode conver\rfull of\rcono of\rmon of\r" + kCtrlC + "mycall NOCALL\r";
// Alt-X: the disconnect, then the shut-down.
inline const std::string kEndBytes = kCtrlC + "Disconn\r" + kShutDownBytes;

inline constexpr char kStatusRow[] =
    "FTL0 MicroSat: PACSAT-12          MODE: SERVER         STANDBY      ORBLINK v1.0";
inline constexpr char kMainKeyBar[] =
    " AltH-Help │ AltX-Exit │ F1-Directory │ F2-Download │ F3-Upload │ F5-Review";

class PtyStationTest : public TerminalTest {
 protected:
  void SetUp() override;

  // Until the TNC holds at least `expected`; then what it holds must be exactly that.
  ::testing::AssertionResult TncReceived(const std::string& expected);
  // The TNC's answer to the last command of the start section is the last thing start-up
  // shows; the screen stays as it is from then on.
  ::testing::AssertionResult WaitForStartUpShown();
  // The splash screen passed and start-up over.
  ::testing::AssertionResult ReachIdleMainScreen();

  PtyTnc tnc;  // outlives TearDown: the program never loses its TNC while it runs
};

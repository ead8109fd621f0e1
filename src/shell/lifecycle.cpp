// quitRequested is set only by the exit key; the main loop ends at the first pass that finds
// it true.
#include "shell/lifecycle.h"

#include <cstdlib>

#include "console/command_keys.h"
#include "console/main_screen.h"
#include "console/scrollback.h"
#include "ftl0/directory_request.h"
#include "ftl0/download_check.h"
#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "shell/command_section.h"
#include "shell/dos.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "shell/splash.h"
#include "store/directory_index.h"
#include "store/header_decoder.h"
#include "store/stamps.h"
#include "store/transfer_files.h"
#include "tnc/link_monitor.h"
#include "tnc/tnc_modes.h"

bool quitRequested = false;

namespace {

// The main loop's wait when a pass found nothing. A key, a received byte, a change of the
// modem lines, a device notice or a signal end it early (the devices wake the main thread),
// so the program sleeps while nothing happens and still sees a carrier change at once.
constexpr uint32_t kIdleWaitMs = 100;

// How long the end on a signal waits for the link to go down after the disconnect.
constexpr uint64_t kLinkDownWaitMs = 4000;

// Set while ShutDown runs: a signal then lets it finish rather than begin it again.
bool shuttingDown = false;

// The exit key is taken only once the link is down, and until then the TNC is busy with the
// satellite's last bytes rather than with commands. The end on a signal waits for the link
// too, for a while, doing what the main loop does with the carrier and the received bytes.
void AwaitLinkDown() {
  uint64_t until = gPlatform.clock->NowMs() + kLinkDownWaitMs;
  while (gSession.connected && gPlatform.clock->NowMs() < until) {
    CheckLink();
    if (ByteAvailable()) {
      HandleReceivedByte();
    } else {
      gPlatform.clock->IdleWait(kIdleWaitMs);
    }
  }
}

// SIGTERM and SIGHUP: what is in progress is broken off as ESC breaks it off (the transfer
// files closed with all they hold, the link told to disconnect), then the shut-down sequence
// puts the TNC back as the exit key would; Exit restores the terminal.
void EndOnSignal() {
  if (shuttingDown) return;
  AbortAndDisconnect();
  AwaitLinkDown();
  ShutDown();
  gPlatform.process->Exit(0);
}

// A second signal, or a TNC that keeps the orderly end waiting: the files keep what they hold,
// the terminal is restored, nothing more goes to the TNC.
void EndAtOnce() {
  CloseTransferFiles();
  // There is no exit screen: what was on the screen moves up a row, so the shell's prompt
  // comes on a line of its own below it, not into the middle of the terminal area.
  SetConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  GotoXY(1, kScreenRows);
  WriteLine();
  gPlatform.process->Exit(0);
}

}  // namespace

void ResetProgramState() {
  quitRequested = false;
  shuttingDown = false;
  ResetSettings();
  ResetSessionState();
  ResetLinkState();
  ResetSerialPort();
  ResetPacketReceiver();
  ResetCommandKeys();
  ResetTransferFiles();
  ResetDownloadCheck();
  ResetFileFailure();
  ResetHeaderDecoder();
  ResetRequestStamps();
  ResetDirectoryRequest();
  InitDirectoryIndex();
  InitScrollback();
  ResetScreenToolkit();
  ResetMainScreen();
  ResetVideoMemory();
}

void InitialiseProgram() {
  InitConsole();
  ResetWindows();
  OpenPrinter();
  InitScrollback();
  reviewReloadNeeded = true;
  InitDirectoryIndex();
  SetTerminationHandler(EndOnSignal, EndAtOnce);
}

void StartUp(const std::vector<std::string>& arguments) {
  gConsoleSwitches.checkBreak = false;
  gConsoleSwitches.checkSnow = false;
  gConsoleSwitches.directVideo = true;
  // DOS's own Ctrl-Break checking ("BREAK OFF") has no counterpart here: the terminal is in
  // raw mode, so Ctrl-C reaches the program as a key and ends nothing.
  ClearWindow();
  gSerialPort.portNumber = 1;
  DetectDisplay(!arguments.empty() && UpperCase(arguments[0]) == "/BW");
  if (!ReadSettings()) FatalError(kSettingsMissingMessage);
  ShortString problem = CheckSettings();
  if (!problem.empty()) FatalError(problem);
  gConsoleSwitches.checkSnow = gSettings.checkSnow;
  gConsoleSwitches.directVideo = gSettings.directVideo;
  if (!PortPresent()) {
    FatalError("      I/O error: COM" + DecimalText(gSerialPort.portNumber) + " not installed!");
  }
  OpenPort();
  ResetPacketReceiver();
  gSession.terminalMode = false;
  gSession.directoryRequested = false;
  gSession.downloadRequested = false;
  gSession.uploadRequested = false;
  gLinkState.connectRequested = false;
  gLinkState.waitingForOpen = false;
  quitRequested = false;
  gSession.connected = CarrierDetect(gSettings.connectedOnDcd);
  ShowSplashScreen(SplashLongText1(), SplashLongText2());
  DrawMainScreen(kMainKeyBar, true);
  ShowLinkField(kLinkStandby, kAttributeLink);
  WriteHighlighted("Sending Kiss break");
  SendKissExit();
  WriteText("\r");
  SetTncMode(TncMode::kDisconnect);
  SetTncMode(TncMode::kStartupModes);
  WriteHighlighted("*** Sending your configuration file to TNC ***");
  SendCommandSection("*** TOP_CMD_START");
}

void MainLoop() {
  for (;;) {
    bool connected = gSession.connected;
    CheckLink();
    bool busy = gSession.connected != connected;
    if (ByteAvailable()) {
      HandleReceivedByte();
      busy = true;
    }
    if (KeyPressed()) {
      HandleCommandKey();
      busy = true;
    }
    std::string notice = TakeSerialNotice();
    if (!notice.empty()) WriteHighlighted(notice);
    if (quitRequested) break;
    if (!busy) gPlatform.clock->IdleWait(kIdleWaitMs);
  }
}

void ShutDown() {
  shuttingDown = true;
  SetTncMode(TncMode::kRestoreModes);
  WriteHighlighted("*** Sending your configuration file to TNC ***");
  SendCommandSection("*** TOP_CMD_END");
  ClosePort();
  SetConsoleWindow(1, 1, 80, 25);
  gConsole.attribute = 0x07;
  ClearWindow();
  ShowExitScreen();
}

void FatalError(const ShortString& message) {
  SetConsoleWindow(1, 1, 80, 25);
  gConsole.attribute = 0x07;
  ClearWindow();
  SelectColour(0x70, 0x4F);
  DrawBox(16, 10, 65, 16);
  SelectColour(0xF0, 0xCE);
  WriteAt(22, 12, "WARNING! FATAL ERROR");
  SelectColour(0x70, 0x4F);
  WriteAt(43, 12, "- Program Aborted");
  WriteAt(19, 14, message);
  GotoXY(1, 24);
  if (!gSerialPort.failureReason.empty()) {
    gPlatform.process->SetExitNotice(gSerialPort.deviceName + ": " + gSerialPort.failureReason);
  }
  gPlatform.process->Exit(0);
  std::abort();  // Exit does not return
}

int RunOrblink(const std::vector<std::string>& arguments) {
  InitialiseProgram();
  StartUp(arguments);
  MainLoop();
  ShutDown();
  return 0;
}

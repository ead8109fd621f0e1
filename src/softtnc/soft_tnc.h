// A TNC-2 command interpreter in software. Its station side is a serial line (the bytes the
// station types come in one at a time; text, link data and the carrier go out) and its radio
// side is pluggable: the simulated satellite, or an AX.25 link through Dire Wolf. The record
// below is the TNC's whole state; it is changed only through the procedures of this header, by
// one caller at a time (its owner holds the lock where two threads reach it), and those
// procedures call the two sides back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class SoftTncMode : uint8_t { kCommand, kConverse, kTransparent };
enum class SoftTncLinkPhase : uint8_t { kIdle, kConnecting, kConnected, kDisconnecting };

// Where the TNC's output goes: the serial line towards the station.
class TncStationSide {
 public:
  virtual ~TncStationSide() = default;
  // Bytes for the station, in order: the TNC's own text, or data from the link (`fromLink`).
  virtual void ToStation(const std::string& bytes, bool fromLink) = 0;
  // The link is up: the carrier rises after the bytes already sent. The station side answers
  // with SoftTncCarrierRaised once the carrier stands on the line.
  virtual void RaiseCarrier() = 0;
  // The link went: the carrier falls after the bytes already sent.
  virtual void DropCarrier() = 0;
  // The station sent XOFF (true) or XON (false) while XFLOW is on.
  virtual void StationFlow(bool xoff) = 0;
};

// What the TNC asks of its radio. The radio answers later through SoftTncConnected,
// SoftTncConnectFailed, SoftTncLinkData and SoftTncLinkDown.
class TncRadio {
 public:
  virtual ~TncRadio() = default;
  // Calls `callsign`, through the digipeaters `via` in order (none: direct).
  virtual void Connect(const std::string& callsign, const std::vector<std::string>& via) = 0;
  // Connected data for the other end; only while the link is up.
  virtual void Send(const std::string& bytes) = 0;
  // Ends the link, or gives up the call in progress.
  virtual void Disconnect() = 0;
};

// The TNC's habits at power-on.
struct SoftTncOptions {
  bool crLf = false;         // lines end with CR LF instead of CR
  bool echo = true;          // ECHO: typed characters are echoed in command and converse mode
  bool softwareFlow = true;  // XFLOW: XON/XOFF from the station are flow control in every mode
  bool monitor = false;      // MONITOR
  std::string callsign = "NOCALL";  // MYCALL
  std::string prompt = "cmd:";
  bool carrierBeforeConnectText = false;  // raises the carrier before "*** CONNECTED to"
  bool silent = false;                    // takes bytes and never answers anything
};

struct SoftTnc {
  SoftTncOptions options;
  TncStationSide* station = nullptr;
  TncRadio* radio = nullptr;

  SoftTncMode mode = SoftTncMode::kCommand;
  std::map<std::string, std::string> settings;  // by command name, as shown
  std::string line;                             // the line being typed
  bool atLineStart = true;
  SoftTncLinkPhase link = SoftTncLinkPhase::kIdle;
  bool carrier = false;       // as it stands on the line to the station
  std::string connectTarget;  // the callsign of the link
  bool promptAfterNotice = false;
  // For tests.
  std::string receivedBytes;  // every byte from the station, flow control bytes included
  std::vector<std::string> commandLines;
  std::string transparentBytes;  // station bytes taken in transparent mode
  std::vector<std::string> converseLines;
};

// Power-on: the settings from the options, no link, command mode.
void ResetSoftTnc(SoftTnc& tnc, const SoftTncOptions& options);

// The station side (tnc_input.cpp).
void SoftTncByte(SoftTnc& tnc, uint8_t byte);
void SoftTncBreakEnded(SoftTnc& tnc);

// The radio side (tnc_link.cpp).
void SoftTncConnected(SoftTnc& tnc);
// The call failed; `reason` is the TNC's line for it ("*** retry count exceeded").
void SoftTncConnectFailed(SoftTnc& tnc, const std::string& reason);
void SoftTncLinkData(SoftTnc& tnc, const std::string& bytes);
// The link is down. An orderly end says "*** DISCONNECTED" at once; a lost link drops the
// carrier, and SoftTncLostNotice says so when the radio tells.
void SoftTncLinkDown(SoftTnc& tnc, bool lost);
void SoftTncLostNotice(SoftTnc& tnc);
// The station side's answer to RaiseCarrier; false when the link went meanwhile.
[[nodiscard]] bool SoftTncCarrierRaised(SoftTnc& tnc);
// Monitored traffic heard on the air, shown while the monitor is on and no link is up.
bool SoftTncMonitorVisible(const SoftTnc& tnc);
void SoftTncShowMonitored(SoftTnc& tnc, const std::string& from, const std::string& text);

// The commands that work the link (tnc_link.cpp).
void SoftTncConnect(SoftTnc& tnc, const std::string& callsign, const std::vector<std::string>& via);
void SoftTncDisconnect(SoftTnc& tnc);

// Settings (tnc_commands.cpp).
bool SoftTncSettingOn(const SoftTnc& tnc, const std::string& name);
std::string SoftTncSetting(const SoftTnc& tnc, const std::string& name);
void SoftTncExecuteLine(SoftTnc& tnc, const std::string& line);

// Text towards the station (tnc_output.cpp).
void SoftTncEmit(SoftTnc& tnc, const std::string& text);
void SoftTncPrintLine(SoftTnc& tnc, const std::string& text);
void SoftTncPrompt(SoftTnc& tnc, bool newLine);
std::string SoftTncLineEnd(const SoftTnc& tnc);

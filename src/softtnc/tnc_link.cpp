// The TNC's side of the link: a connect goes to the radio and the TNC says what became of it.
// When the link is up the connect text comes first, then the carrier (unless the habit swaps
// them), and the connect mode decides how station bytes pass. "Disconn" asks the radio to end
// the link; the carrier falls when the radio says it has. Monitored traffic is shown while the
// monitor is on and no link is up.
#include "softtnc/soft_tnc.h"

namespace {

std::string LinkStateLine(const SoftTnc& tnc) {
  return tnc.link == SoftTncLinkPhase::kConnecting
             ? "Link state is: CONNECT in progress"
             : "Link state is: CONNECTED to " + tnc.connectTarget;
}

}  // namespace

void SoftTncConnect(SoftTnc& tnc, const std::string& callsign,
                    const std::vector<std::string>& via) {
  if (tnc.link != SoftTncLinkPhase::kIdle) {
    SoftTncPrintLine(tnc, LinkStateLine(tnc));
    return;
  }
  tnc.link = SoftTncLinkPhase::kConnecting;
  tnc.connectTarget = callsign;
  tnc.radio->Connect(callsign, via);
}

void SoftTncDisconnect(SoftTnc& tnc) {
  if (tnc.link == SoftTncLinkPhase::kConnecting) {
    tnc.link = SoftTncLinkPhase::kIdle;
    tnc.radio->Disconnect();
    SoftTncPrintLine(tnc, "*** DISCONNECTED");
    return;
  }
  if (tnc.link != SoftTncLinkPhase::kConnected) return;
  tnc.link = SoftTncLinkPhase::kDisconnecting;
  tnc.radio->Disconnect();
}

void SoftTncConnected(SoftTnc& tnc) {
  if (tnc.link != SoftTncLinkPhase::kConnecting) return;
  tnc.link = SoftTncLinkPhase::kConnected;
  tnc.mode = SoftTncSetting(tnc, "CONMODE") == "TRANS" ? SoftTncMode::kTransparent
                                                       : SoftTncMode::kConverse;
  const std::string message = "*** CONNECTED to " + tnc.connectTarget;
  if (tnc.options.carrierBeforeConnectText) {
    tnc.station->RaiseCarrier();
    SoftTncPrintLine(tnc, message);
  } else {
    SoftTncPrintLine(tnc, message);
    tnc.station->RaiseCarrier();
  }
}

void SoftTncConnectFailed(SoftTnc& tnc, const std::string& reason) {
  if (tnc.link != SoftTncLinkPhase::kConnecting) return;
  tnc.link = SoftTncLinkPhase::kIdle;
  SoftTncPrintLine(tnc, reason);
  SoftTncPrintLine(tnc, "*** DISCONNECTED");
}

bool SoftTncCarrierRaised(SoftTnc& tnc) {
  if (tnc.link != SoftTncLinkPhase::kConnected) return false;
  tnc.carrier = true;
  return true;
}

void SoftTncLinkData(SoftTnc& tnc, const std::string& bytes) {
  if (bytes.empty()) return;
  tnc.station->ToStation(bytes, true);
  const char last = bytes.back();
  tnc.atLineStart = last == '\r' || last == '\n';
}

void SoftTncLinkDown(SoftTnc& tnc, bool lost) {
  if (tnc.link == SoftTncLinkPhase::kIdle && !tnc.carrier) return;
  const bool leftDataMode = tnc.mode != SoftTncMode::kCommand;
  tnc.carrier = false;
  tnc.link = SoftTncLinkPhase::kIdle;
  tnc.mode = SoftTncMode::kCommand;
  tnc.line.clear();
  tnc.station->DropCarrier();
  if (lost) {
    tnc.promptAfterNotice = leftDataMode;
    return;
  }
  SoftTncPrintLine(tnc, "*** DISCONNECTED");
  if (leftDataMode) SoftTncPrompt(tnc, false);
}

void SoftTncLostNotice(SoftTnc& tnc) {
  SoftTncPrintLine(tnc, "*** retry count exceeded");
  SoftTncPrintLine(tnc, "*** DISCONNECTED");
  if (tnc.promptAfterNotice) SoftTncPrompt(tnc, false);
  tnc.promptAfterNotice = false;
}

bool SoftTncMonitorVisible(const SoftTnc& tnc) {
  return SoftTncSettingOn(tnc, "MONITOR") && tnc.mode != SoftTncMode::kTransparent &&
         (tnc.link == SoftTncLinkPhase::kIdle || tnc.link == SoftTncLinkPhase::kConnecting);
}

void SoftTncShowMonitored(SoftTnc& tnc, const std::string& from, const std::string& text) {
  SoftTncPrintLine(tnc, from + ">QST <UI>:");
  SoftTncPrintLine(tnc, text);
}

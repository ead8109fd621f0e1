// The TNC's link to the satellite: a connect either comes up after the connect delay (the
// connect message first, then the carrier, unless the fault swaps them), or is answered busy,
// after which the satellite announces "OPEN " in its monitored traffic until the next connect.
// "Disconn", the server's idle timeout and a carrier-loss fault take the link down; the carrier
// follows it. Monitored beacons are shown while the monitor is on and no link is up.
#include <algorithm>
#include <cctype>

#include "sim/sim_parts.h"

namespace {

// Only the configured callsign is turned into capitals, so `callsign` must arrive in capitals:
// with "sat-1" configured, "SAT-1" matches and "sat-1" does not.
bool SatelliteCall(const SimWorld& world, const std::string& callsign) {
  std::string satellite = world.config.satelliteCallsign;
  for (char& c : satellite) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return callsign == satellite;
}

// A pending connect still shows monitored traffic, while a link that is up or being taken down
// hides it.
bool MonitorVisible(const SimWorld& world) {
  return TncSettingOn(world, "MONITOR") && world.tnc.mode != SimTncMode::kTransparent &&
         (world.tnc.link == SimLinkPhase::kIdle || world.tnc.link == SimLinkPhase::kConnecting);
}

void ShowMonitored(SimWorld& world, const std::string& from, const std::string& text) {
  TncPrintLine(world, from + ">QST <UI>:");
  TncPrintLine(world, text);
}

// Forced busy answers are used up first, one per call, and may follow each other. The random
// answer is skipped straight after a busy one, so chance alone cannot refuse two connects in a
// row.
bool AnswerBusy(SimWorld& world) {
  SimTnc& tnc = world.tnc;
  if (tnc.busyRemaining > 0) {
    --tnc.busyRemaining;
    return true;
  }
  const uint32_t chance = world.config.busyChancePercent;
  return chance > 0 && !tnc.lastConnectBusy && RandomBetween(world.random, 0, 99) < chance;
}

// Runs when the connect delay is over. Both refusals return the link to idle and move
// linkGeneration on, so timers stamped for this attempt no longer match; success keeps the
// generation, which a later disconnect timer then carries.
void ConnectResult(SimWorld& world) {
  SimTnc& tnc = world.tnc;
  const std::string& satellite = tnc.connectTarget;
  if (!SatelliteCall(world, tnc.connectTarget)) {
    ++world.stats.failedConnects;
    tnc.link = SimLinkPhase::kIdle;
    ++world.linkGeneration;
    TncPrintLine(world, "*** retry count exceeded");
    TncPrintLine(world, "*** DISCONNECTED");
    return;
  }
  if (AnswerBusy(world)) {
    ++world.stats.busyAnswers;
    tnc.lastConnectBusy = true;
    tnc.link = SimLinkPhase::kIdle;
    ++world.linkGeneration;
    TncPrintLine(world, "*** " + satellite + " BUSY");
    TncPrintLine(world, "*** DISCONNECTED");
    // Starts a fresh chain of announcements under its own generation, separate from
    // linkGeneration, because it has to run while no link exists.
    tnc.openPending = true;
    ++tnc.openGeneration;
    ScheduleTimer(world, world.nowUs + MsToUs(world.config.openDelayMs),
                  SimTimerKind::kOpenAnnounce, tnc.openGeneration);
    return;
  }
  tnc.lastConnectBusy = false;
  tnc.link = SimLinkPhase::kConnected;
  // The mode is set before the message and the carrier go out, so input that follows them is
  // already link data. Every CONMODE value other than "TRANS" gives converse mode.
  tnc.mode =
      world.tnc.settings["CONMODE"] == "TRANS" ? SimTncMode::kTransparent : SimTncMode::kConverse;
  const std::string message = "*** CONNECTED to " + satellite;
  if (world.config.faults.connectMessageAfterCarrier) {
    EmitCarrierUp(world, world.nowUs);
    TncPrintLine(world, message);
  } else {
    TncPrintLine(world, message);
    EmitCarrierUp(world, world.nowUs);
  }
}

// By now the mode is already command mode, so whether a prompt is due comes from
// promptAfterNotice, which TncLinkDown set before the delay.
void LinkLostNotice(SimWorld& world) {
  TncPrintLine(world, "*** retry count exceeded");
  TncPrintLine(world, "*** DISCONNECTED");
  if (world.tnc.promptAfterNotice) TncPrompt(world, false);
  world.tnc.promptAfterNotice = false;
}

// Reschedules itself even when nothing may be shown, so announcements appear again once the
// monitor becomes visible. The chain ends when a new connect clears openPending or changes the
// generation.
void OpenAnnounce(SimWorld& world, const SimTimer& timer) {
  SimTnc& tnc = world.tnc;
  if (!tnc.openPending || timer.generation != tnc.openGeneration) return;
  if (MonitorVisible(world)) ShowMonitored(world, world.config.satelliteCallsign, "OPEN ABCD: ");
  ScheduleTimer(world, world.nowUs + MsToUs(world.config.openRepeatMs), SimTimerKind::kOpenAnnounce,
                tnc.openGeneration);
}

// Without texts or with a zero interval it returns without a new timer, which ends the beacons.
void Beacon(SimWorld& world) {
  const SimConfig& config = world.config;
  if (config.beaconTexts.empty() || config.beaconIntervalMs == 0) return;
  if (MonitorVisible(world)) {
    if (!world.tnc.line.empty()) {
      // Not in the middle of a line the station is typing: a little later.
      ScheduleTimer(world, world.nowUs + MsToUs(200), SimTimerKind::kBeacon, 0);
      return;
    }
    // The index runs on and the remainder picks the text: with 3 texts, index 4 shows text 1. A
    // hidden or postponed beacon leaves the index alone, so no text is skipped.
    const std::string& text = config.beaconTexts[world.tnc.beaconIndex % config.beaconTexts.size()];
    ++world.tnc.beaconIndex;
    ShowMonitored(world, config.broadcastCallsign, text);
  }
  ScheduleTimer(world, world.nowUs + MsToUs(config.beaconIntervalMs), SimTimerKind::kBeacon, 0);
}

}  // namespace

void TncConnect(SimWorld& world, const std::string& callsign) {
  SimTnc& tnc = world.tnc;
  ++world.stats.connectCommands;
  // A link that is still disconnecting also gets the CONNECTED answer, since only idle accepts a
  // new call.
  if (tnc.link != SimLinkPhase::kIdle) {
    TncPrintLine(world, tnc.link == SimLinkPhase::kConnecting
                            ? "Link state is: CONNECT in progress"
                            : "Link state is: CONNECTED to " + tnc.connectTarget);
    return;
  }
  // Makes an announcement timer that is already queued stale, so "OPEN" stops with this connect
  // whatever its result.
  tnc.openPending = false;
  ++tnc.openGeneration;
  tnc.link = SimLinkPhase::kConnecting;
  tnc.connectTarget = callsign;
  // The result timer carries this new number; a disconnect before it fires changes the number, and
  // RunTncTimer then ignores the timer.
  ++world.linkGeneration;
  const uint32_t delayMs =
      SatelliteCall(world, callsign) ? world.config.connectDelayMs : world.config.connectFailMs;
  ScheduleTimer(world, world.nowUs + MsToUs(delayMs), SimTimerKind::kConnectResult,
                world.linkGeneration);
}

// A pending connect is dropped at once, but an established link first sends what is waiting and
// reports its end later through the timer.
void TncDisconnect(SimWorld& world) {
  SimTnc& tnc = world.tnc;
  if (tnc.link == SimLinkPhase::kConnecting) {
    tnc.link = SimLinkPhase::kIdle;
    ++world.linkGeneration;
    DropCarrierUps(world);
    TncPrintLine(world, "*** DISCONNECTED");
    return;
  }
  if (tnc.link != SimLinkPhase::kConnected) return;
  tnc.link = SimLinkPhase::kDisconnecting;
  RadioFlushUplink(world);
  // Counts the delay from the moment the uplink is free: at 5,000,000 us with the uplink busy
  // until 5,300,000 and a delay of 100 ms, the link ends at 5,400,000. The flush has to come
  // before this reading.
  const uint64_t sent = std::max(world.nowUs, world.radio.upFreeUs);
  ScheduleTimer(world, sent + MsToUs(world.config.disconnectDelayMs), SimTimerKind::kDisconnectDone,
                world.linkGeneration);
}

// A carrier event that arrives after the link has left the connected phase is ignored.
void TncCarrierUp(SimWorld& world) {
  if (world.tnc.link != SimLinkPhase::kConnected) return;
  world.tnc.carrier = true;
  world.line.dcd = true;
  // The pass number moves on before the server starts and before the faults are matched, so both
  // see the new pass.
  ++world.pass;
  world.bytesSinceLinkUp = 0;
  ++world.stats.links;
  world.stats.lastLinkUpUs = world.nowUs;
  ServerLinkUp(world);
  for (const SimCarrierLossFault& fault : world.config.faults.carrierLoss) {
    // Losses at byte 0 strike here, as soon as the carrier is up. One is enough: the link is down
    // afterwards, so the loop must not go on.
    if (fault.atByte == 0 && FaultPassMatches(fault.pass, world)) {
      ++world.stats.linksLost;
      TncLinkDown(world, true);
      return;
    }
  }
}

// The single way down for an established link. A second call finds it idle without carrier and
// does nothing, so the notices are not repeated.
void TncLinkDown(SimWorld& world, bool lost) {
  SimTnc& tnc = world.tnc;
  if (tnc.link == SimLinkPhase::kIdle && !tnc.carrier) return;
  // Must be read before the mode is reset below, since it decides whether the station gets a
  // prompt.
  const bool leftDataMode = tnc.mode != SimTncMode::kCommand;
  tnc.carrier = false;
  tnc.link = SimLinkPhase::kIdle;
  tnc.mode = SimTncMode::kCommand;
  tnc.line.clear();
  ++world.linkGeneration;
  ResetRadio(world);
  ServerLinkDown(world);
  DropCarrierUps(world);
  if (lost) DropLinkBytes(world);
  EmitCarrierDown(world);
  // A lost link is reported only after linkLostNoticeMs, so the carrier falls first; an orderly
  // end prints its message right away.
  if (lost) {
    tnc.promptAfterNotice = leftDataMode;
    ScheduleTimer(world, world.nowUs + MsToUs(world.config.linkLostNoticeMs),
                  SimTimerKind::kLinkLostNotice, 0);
    return;
  }
  TncPrintLine(world, "*** DISCONNECTED");
  if (leftDataMode) TncPrompt(world, false);
}

// Link data does not pass through TncEmit, so the cursor state is updated here; otherwise the next
// TNC message could start in the middle of a received line.
void TncLinkData(SimWorld& world, const std::string& bytes) {
  if (bytes.empty()) return;
  EmitToStation(world, bytes, true);
  const char last = bytes.back();
  world.tnc.atLineStart = last == '\r' || last == '\n';
}

// Connect and disconnect timers count only if both generation and phase still fit, which is how
// overtaken ones are discarded. OpenAnnounce checks its own generation; the notice and the beacon
// run unconditionally.
void RunTncTimer(SimWorld& world, const SimTimer& timer) {
  switch (timer.kind) {
    case SimTimerKind::kConnectResult:
      if (timer.generation == world.linkGeneration && world.tnc.link == SimLinkPhase::kConnecting) {
        ConnectResult(world);
      }
      break;
    case SimTimerKind::kDisconnectDone:
      if (timer.generation == world.linkGeneration &&
          world.tnc.link == SimLinkPhase::kDisconnecting) {
        TncLinkDown(world, false);
      }
      break;
    case SimTimerKind::kLinkLostNotice:
      LinkLostNotice(world);
      break;
    case SimTimerKind::kOpenAnnounce:
      OpenAnnounce(world, timer);
      break;
    case SimTimerKind::kBeacon:
      Beacon(world);
      break;
    default:
      break;
  }
}

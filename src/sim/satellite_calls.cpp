// The satellite's answers to the TNC's calls: a connect either comes up after the connect
// delay, or is answered busy, after which the satellite announces "OPEN " in its monitored
// traffic until the next connect; a call to anyone else runs out of retries. A disconnect ends
// the link once what the TNC holds has gone out. Beacons are heard on the air between links.
#include <algorithm>
#include <cctype>

#include "sim/sim_parts.h"

namespace {

bool SatelliteCall(const SimWorld& world, const std::string& callsign) {
  std::string satellite = world.config.satelliteCallsign;
  for (char& c : satellite) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return callsign == satellite;
}

bool AnswerBusy(SimWorld& world) {
  SimTncLink& link = world.tncLink;
  if (link.busyRemaining > 0) {
    --link.busyRemaining;
    return true;
  }
  const uint32_t chance = world.config.busyChancePercent;
  return chance > 0 && !link.lastConnectBusy && RandomBetween(world.random, 0, 99) < chance;
}

void ConnectResult(SimWorld& world) {
  SimTncLink& link = world.tncLink;
  const std::string satellite = world.tnc.connectTarget;
  if (!SatelliteCall(world, satellite)) {
    ++world.stats.failedConnects;
    ++world.linkGeneration;
    SoftTncConnectFailed(world.tnc, "*** retry count exceeded");
    return;
  }
  if (AnswerBusy(world)) {
    ++world.stats.busyAnswers;
    link.lastConnectBusy = true;
    ++world.linkGeneration;
    SoftTncConnectFailed(world.tnc, "*** " + satellite + " BUSY");
    link.openPending = true;
    ++link.openGeneration;
    ScheduleTimer(world, world.nowUs + MsToUs(world.config.openDelayMs),
                  SimTimerKind::kOpenAnnounce, link.openGeneration);
    return;
  }
  link.lastConnectBusy = false;
  SoftTncConnected(world.tnc);
}

void OpenAnnounce(SimWorld& world, const SimTimer& timer) {
  SimTncLink& link = world.tncLink;
  if (!link.openPending || timer.generation != link.openGeneration) return;
  if (SoftTncMonitorVisible(world.tnc)) {
    SoftTncShowMonitored(world.tnc, world.config.satelliteCallsign, "OPEN ABCD: ");
  }
  ScheduleTimer(world, world.nowUs + MsToUs(world.config.openRepeatMs), SimTimerKind::kOpenAnnounce,
                link.openGeneration);
}

void Beacon(SimWorld& world) {
  const SimConfig& config = world.config;
  if (config.beaconTexts.empty() || config.beaconIntervalMs == 0) return;
  if (SoftTncMonitorVisible(world.tnc)) {
    if (!world.tnc.line.empty()) {
      // Not in the middle of a line the station is typing: a little later.
      ScheduleTimer(world, world.nowUs + MsToUs(200), SimTimerKind::kBeacon, 0);
      return;
    }
    SimTncLink& link = world.tncLink;
    const std::string& text = config.beaconTexts[link.beaconIndex % config.beaconTexts.size()];
    ++link.beaconIndex;
    SoftTncShowMonitored(world.tnc, config.broadcastCallsign, text);
  }
  ScheduleTimer(world, world.nowUs + MsToUs(config.beaconIntervalMs), SimTimerKind::kBeacon, 0);
}

}  // namespace

void SimTncSides::Connect(const std::string& callsign, const std::vector<std::string>&) {
  SimWorld& w = *world;
  ++w.stats.connectCommands;
  w.tncLink.openPending = false;
  ++w.tncLink.openGeneration;
  ++w.linkGeneration;
  const uint32_t delayMs =
      SatelliteCall(w, callsign) ? w.config.connectDelayMs : w.config.connectFailMs;
  ScheduleTimer(w, w.nowUs + MsToUs(delayMs), SimTimerKind::kConnectResult, w.linkGeneration);
}

void SimTncSides::Disconnect() {
  SimWorld& w = *world;
  if (w.tnc.link != SoftTncLinkPhase::kDisconnecting) {
    // A call given up before it was answered.
    ++w.linkGeneration;
    DropCarrierUps(w);
    return;
  }
  RadioFlushUplink(w);
  const uint64_t sent = std::max(w.nowUs, w.radio.upFreeUs);
  ScheduleTimer(w, sent + MsToUs(w.config.disconnectDelayMs), SimTimerKind::kDisconnectDone,
                w.linkGeneration);
}

void RunTncTimer(SimWorld& world, const SimTimer& timer) {
  switch (timer.kind) {
    case SimTimerKind::kConnectResult:
      if (timer.generation == world.linkGeneration &&
          world.tnc.link == SoftTncLinkPhase::kConnecting) {
        ConnectResult(world);
      }
      break;
    case SimTimerKind::kDisconnectDone:
      if (timer.generation == world.linkGeneration &&
          world.tnc.link == SoftTncLinkPhase::kDisconnecting) {
        TncLinkDown(world, false);
      }
      break;
    case SimTimerKind::kLinkLostNotice:
      SoftTncLostNotice(world.tnc);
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

// The simulated TNC is the softtnc interpreter: its station side is the simulated serial line
// (station_line.cpp), where the carrier travels in the same queue as the bytes, and its radio
// side is the simulated satellite (satellite_calls.cpp, radio.cpp). These are the procedures
// the rest of the world reaches the TNC by.
#include <cctype>

#include "sim/sim_parts.h"

namespace {

// The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void SimTncSides::ToStation(const std::string& bytes, bool fromLink) {
  EmitToStation(*world, bytes, fromLink);
}

// Only queues a mark; the line's carrier rises in TncCarrierUp, once the output ahead of the mark
// is gone.
void SimTncSides::RaiseCarrier() {
  EmitCarrierUp(*world, world->nowUs);
}

// Rises still queued go first. EmitCarrierDown judges by the last mark in the queue, so a rise
// left there would bring a fall for a carrier the station never saw.
void SimTncSides::DropCarrier() {
  DropCarrierUps(*world);
  EmitCarrierDown(*world);
}

void SimTncSides::StationFlow(bool xoff) {
  world->line.xoff = xoff;
  if (!xoff) ReleaseStationOutput(*world);
}

void SimTncSides::Send(const std::string& bytes) {
  RadioUplinkBytes(*world, bytes);
}

void ResetSimTnc(SimWorld& world) {
  const SimConfig& config = world.config;
  SoftTncOptions options;
  options.crLf = config.crLf;
  options.echo = config.echo;
  options.softwareFlow = config.softwareFlow;
  options.monitor = config.monitor;
  options.callsign = config.tncCallsign;
  options.prompt = config.prompt;
  options.carrierBeforeConnectText = config.faults.connectMessageAfterCarrier;
  options.silent = config.faults.tncSilent;
  // The world and its TNC point at each other, so a copied SimWorld would still work on the old
  // one until it is reset.
  world.tncSides.world = &world;
  world.tnc.station = &world.tncSides;
  world.tnc.radio = &world.tncSides;
  ResetSoftTnc(world.tnc, options);
  world.tncLink = SimTncLink{};
  world.tncLink.busyRemaining = config.faults.busyConnects;
}

void TncReceiveByte(SimWorld& world, uint8_t byte) {
  ++world.stats.bytesFromStation;
  SoftTncByte(world.tnc, byte);
  // Bytes typed in command mode without a carrier do not count towards the hold positions.
  if (!world.tnc.carrier) return;
  ++world.stationBytesSinceLinkUp;
  for (const SimFaults::CtsHold& hold : world.config.faults.ctsHolds) {
    // Positions count from 1: atByte 3 with ms 50 drops CTS after the third byte and the timer
    // raises it 50000 us later.
    if (FaultPassMatches(hold.pass, world) && hold.atByte == world.stationBytesSinceLinkUp) {
      world.line.ctsHeld = true;
      ScheduleTimer(world, world.nowUs + MsToUs(hold.ms), SimTimerKind::kCtsRelease, 0);
    }
  }
}

void TncBreakEnded(SimWorld& world) {
  SoftTncBreakEnded(world.tnc);
}

void TncCarrierUp(SimWorld& world) {
  if (!SoftTncCarrierRaised(world.tnc)) return;
  world.line.dcd = true;
  // The pass moves on before the server starts and faults are matched, so the first link is pass
  // 1.
  ++world.pass;
  world.bytesSinceLinkUp = 0;
  world.stationBytesSinceLinkUp = 0;
  ++world.stats.links;
  world.stats.lastLinkUpUs = world.nowUs;
  ServerLinkUp(world);
  for (const SimCarrierLossFault& fault : world.config.faults.carrierLoss) {
    // A loss at byte 0 has to be handled here, since ApplyByteFaults counts a byte before it
    // compares and so starts at 1.
    if (fault.atByte == 0 && FaultPassMatches(fault.pass, world)) {
      ++world.stats.linksLost;
      TncLinkDown(world, true);
      return;
    }
  }
}

void TncLinkDown(SimWorld& world, bool lost) {
  // With the link idle and no carrier there is nothing to end, so a repeated call does not advance
  // the generation again.
  if (world.tnc.link == SoftTncLinkPhase::kIdle && !world.tnc.carrier) return;
  ++world.linkGeneration;
  ResetRadio(world);
  ServerLinkDown(world);
  // A lost link takes back radio bytes still queued for the station; after an orderly end they are
  // still delivered.
  if (lost) DropLinkBytes(world);
  SoftTncLinkDown(world.tnc, lost);
  if (lost) {
    ScheduleTimer(world, world.nowUs + MsToUs(world.config.linkLostNoticeMs),
                  SimTimerKind::kLinkLostNotice, 0);
  }
}

void TncLinkData(SimWorld& world, const std::string& bytes) {
  SoftTncLinkData(world.tnc, bytes);
}

// The TNC's own MYCALL wins unless it is empty or NOCALL; then the configured callsign is used in
// capitals, so "sim1" gives "SIM1".
std::string TncStationCallsign(const SimWorld& world) {
  const std::string mycall = SoftTncSetting(world.tnc, "MYCALL");
  if (!mycall.empty() && mycall != "NOCALL") return mycall;
  return world.config.stationCallsign.empty() ? "NOCALL" : Upper(world.config.stationCallsign);
}

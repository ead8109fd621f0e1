// The serial line between the station and the TNC. Station bytes arrive one byte time after
// the line is free; TNC bytes leave in order, one byte time apart, held while the station keeps
// RTS down or has sent XOFF, and offered again when the station's ring refused them. The
// carrier marks travel in the same queue, so the carrier rises or falls only after what the
// TNC printed before it has reached the station, unless its changes are set to be reported late
// (then the station's modem status shows each up to the lag after it happened). Byte faults
// (lost, garbled, added bytes, a link that falls silent, and the carrier loss) count the bytes
// the line carried since the carrier of the pass came up.
#include <algorithm>
#include <vector>

#include "platform/serial_device.h"
#include "sim/sim_parts.h"

namespace {

uint64_t ByteUs(const SimStationLine& line) {
  return (static_cast<uint64_t>(line.bitsPerByte) * 1000000 + line.bitsPerSecond / 2) /
         line.bitsPerSecond;
}

bool Held(const SimWorld& world) {
  const bool rtsDown = (world.line.modemControl & kMcrRts) == 0;
  return (world.config.honourRts && rtsDown) || world.line.xoff || !world.line.stationListening;
}

// A seeded chance; no number is drawn for a rate of 0, so a world without rates keeps the
// same garbage bytes.
bool Chance(SimWorld& world, double rate) {
  if (rate <= 0) return false;
  return static_cast<double>(NextRandom(world.faultRandom) >> 11) * 0x1p-53 < rate;
}

bool PositionMatches(const std::vector<SimByteFault>& faults, const SimWorld& world) {
  return std::any_of(faults.begin(), faults.end(), [&](const SimByteFault& fault) {
    return FaultPassMatches(fault.pass, world) && fault.atByte == world.bytesSinceLinkUp;
  });
}

void InsertGarbage(SimWorld& world, uint32_t count) {
  std::vector<StationOutItem> garbage(count);
  for (StationOutItem& item : garbage) {
    item.readyUs = world.nowUs;
    item.byte = static_cast<uint8_t>(RandomBetween(world.faultRandom, 0, 255));
    item.fromLink = true;
    item.faultsDecided = true;  // noise is not lost or garbled again
  }
  world.line.out.insert(world.line.out.begin(), garbage.begin(), garbage.end());
  world.stats.addedBytes += count;
}

// The faults that follow a byte the line carried while the carrier was up.
void ApplyByteFaults(SimWorld& world) {
  ++world.bytesSinceLinkUp;
  const SimFaults& faults = world.config.faults;
  for (const SimGarbageFault& fault : faults.garbage) {
    if (FaultPassMatches(fault.pass, world) && fault.atByte == world.bytesSinceLinkUp) {
      InsertGarbage(world, fault.count);
    }
  }
  if (Chance(world, faults.addedByteRate)) InsertGarbage(world, 1);
  if (PositionMatches(faults.silentLink, world)) {
    world.line.linkSilent = true;
    DropLinkBytes(world);
  }
  for (const SimCarrierLossFault& fault : faults.carrierLoss) {
    if (FaultPassMatches(fault.pass, world) && fault.atByte == world.bytesSinceLinkUp) {
      ++world.stats.linksLost;
      TncLinkDown(world, true);
      return;
    }
  }
}

// Decides, once for each byte, whether the line loses it or changes it. True when it is lost.
bool LoseOrGarble(SimWorld& world, StationOutItem& item) {
  if (item.faultsDecided) return false;
  item.faultsDecided = true;
  if (!world.tnc.carrier) return false;
  const SimFaults& faults = world.config.faults;
  if (PositionMatches(faults.lostBytes, world) || Chance(world, faults.lostByteRate)) {
    ++world.stats.lostBytes;
    return true;
  }
  if (PositionMatches(faults.garbledBytes, world) || Chance(world, faults.garbledByteRate)) {
    item.byte ^= static_cast<uint8_t>(RandomBetween(world.faultRandom, 1, 255));
    ++world.stats.garbledBytes;
  }
  return false;
}

}  // namespace

uint64_t NextStationInUs(const SimWorld& world) {
  return world.line.in.empty() ? kSimNever : world.line.in.front().atUs;
}

bool RunStationIn(SimWorld& world) {
  SimStationLine& line = world.line;
  if (line.in.empty() || line.in.front().atUs > world.nowUs) return false;
  const StationInItem item = line.in.front();
  line.in.pop_front();
  switch (item.kind) {
    case kInByte:
      if (!line.breakOn) TncReceiveByte(world, item.byte);
      break;
    case kInBreakOn:
      line.breakOn = true;
      break;
    case kInBreakOff:
      if (line.breakOn) {
        line.breakOn = false;
        TncBreakEnded(world);
      }
      break;
  }
  return true;
}

uint64_t NextStationOutUs(const SimWorld& world) {
  const SimStationLine& line = world.line;
  if (line.out.empty()) return kSimNever;
  const StationOutItem& front = line.out.front();
  if (front.kind == kOutCarrierDown) return std::max(front.readyUs, line.outFreeUs);
  if (front.kind == kOutCarrierUp) {
    return std::max(front.readyUs, line.outFreeUs + MsToUs(world.config.carrierAfterMessageMs));
  }
  if (Held(world)) return kSimNever;
  return std::max(std::max(front.readyUs, line.outFreeUs) + ByteUs(line), line.retryUs);
}

bool RunStationOut(SimWorld& world, SimDelivery& delivery) {
  delivery = SimDelivery{};
  if (NextStationOutUs(world) > world.nowUs) return false;
  SimStationLine& line = world.line;
  if (line.out.front().kind == kOutCarrierUp) {
    line.out.pop_front();
    line.linkSilent = false;
    TncCarrierUp(world);
    return true;
  }
  if (line.out.front().kind == kOutCarrierDown) {
    line.out.pop_front();
    line.dcd = false;
    return true;
  }
  if (LoseOrGarble(world, line.out.front())) {
    line.out.pop_front();
    line.outFreeUs = world.nowUs;
    ApplyByteFaults(world);
    return true;
  }
  line.deliveryPending = true;
  delivery.due = true;
  delivery.byte = line.out.front().byte;
  return true;
}

void StationOutAnswered(SimWorld& world, bool accepted) {
  SimStationLine& line = world.line;
  if (!line.deliveryPending) return;
  line.deliveryPending = false;
  if (!accepted) {
    line.retryUs = world.nowUs + 1000;
    ++world.stats.refusedDeliveries;
    return;
  }
  line.out.pop_front();
  line.outFreeUs = world.nowUs;
  line.retryUs = 0;
  ++world.stats.bytesToStation;
  if (world.tnc.carrier) ApplyByteFaults(world);
}

void EmitToStation(SimWorld& world, const std::string& bytes, bool fromLink) {
  if (fromLink && world.line.linkSilent) return;
  for (char c : bytes) {
    StationOutItem item;
    item.readyUs = world.nowUs;
    item.byte = static_cast<uint8_t>(c);
    item.fromLink = fromLink;
    world.line.out.push_back(item);
  }
}

void EmitCarrierUp(SimWorld& world, uint64_t readyUs) {
  StationOutItem item;
  item.readyUs = readyUs;
  item.kind = kOutCarrierUp;
  world.line.out.push_back(item);
}

void EmitCarrierDown(SimWorld& world) {
  // The carrier as it will stand once the queue has drained: only a carrier that is (or is
  // about to be) up goes down.
  bool up = world.line.dcd;
  for (auto item = world.line.out.rbegin(); item != world.line.out.rend(); ++item) {
    if (item->kind == kOutByte) continue;
    up = item->kind == kOutCarrierUp;
    break;
  }
  if (!up) return;
  StationOutItem item;
  item.readyUs = world.nowUs;
  item.kind = kOutCarrierDown;
  world.line.out.push_back(item);
}

bool ModemStatusReportDue(const SimWorld& world) {
  return world.line.stationListening && !world.line.deliveryPending &&
         SimModemStatus(world) != world.line.reportedStatus;
}

void DropLinkBytes(SimWorld& world) {
  auto& out = world.line.out;
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](const StationOutItem& item) { return item.fromLink; }),
            out.end());
}

void DropCarrierUps(SimWorld& world) {
  auto& out = world.line.out;
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](const StationOutItem& item) { return item.kind == kOutCarrierUp; }),
            out.end());
}

void ReleaseStationOutput(SimWorld& world) {
  world.line.outFreeUs = std::max(world.line.outFreeUs, world.nowUs);
}

void FollowCarrier(SimWorld& world) {
  SimStationLine& line = world.line;
  if (line.dcd == line.carrierFollowed) return;
  line.carrierFollowed = line.dcd;
  const uint32_t lagMs = world.config.carrierReportLagMs;
  if (lagMs == 0) return;
  uint64_t at = world.nowUs + MsToUs(RandomBetween(world.faultRandom, 0, lagMs));
  if (!line.carrierReports.empty()) at = std::max(at, line.carrierReports.back().atUs);
  line.carrierReports.push_back({at, line.dcd});
}

uint64_t NextCarrierReportUs(const SimWorld& world) {
  const auto& reports = world.line.carrierReports;
  return reports.empty() ? kSimNever : reports.front().atUs;
}

bool RunCarrierReport(SimWorld& world) {
  auto& reports = world.line.carrierReports;
  if (reports.empty() || reports.front().atUs > world.nowUs) return false;
  world.line.carrierShown = reports.front().up;
  reports.pop_front();
  return true;
}

bool CarrierShown(const SimWorld& world) {
  return world.config.carrierReportLagMs == 0 ? world.line.dcd : world.line.carrierShown;
}

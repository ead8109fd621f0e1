/*
 * Drives the world's clock from event to event. SimRunUntil takes the earliest time offered by the
 * line, the timers, the radio and the carrier reports, moves the clock there and runs one due
 * event, until something must go to the station or the time limit is reached. The station's own
 * calls only queue input or change line state, which the next run acts on. A world must be reset
 * before its first run, because the reset also connects the TNC to it.
 */
#include "sim/sim_world.h"

#include <algorithm>

#include "platform/serial_device.h"
#include "sim/sim_parts.h"

namespace {

// Runs the earliest due timer, if any.
bool RunDueTimer(SimWorld& world) {
  SimTimer timer;
  if (!TakeDueTimer(world, timer)) return false;
  switch (timer.kind) {
    case SimTimerKind::kConnectResult:
    case SimTimerKind::kDisconnectDone:
    case SimTimerKind::kLinkLostNotice:
    case SimTimerKind::kOpenAnnounce:
    case SimTimerKind::kBeacon:
      RunTncTimer(world, timer);
      break;
    case SimTimerKind::kLogin:
    case SimTimerKind::kSecondLogin:
    case SimTimerKind::kIdleCheck:
      RunServerTimer(world, timer);
      break;
    case SimTimerKind::kCtsRelease:
      world.line.ctsHeld = false;
      break;
  }
  return true;
}

uint32_t HighestFileNumber(const SimConfig& config) {
  uint32_t highest = 0;
  for (const SimFile& file : config.files) highest = std::max(highest, file.number);
  for (const SimPartialUpload& partial : config.partialUploads) {
    highest = std::max(highest, partial.number);
  }
  return highest;
}

}  // namespace

void ResetSimWorld(SimWorld& world, const SimConfig& config) {
  world = SimWorld{};
  world.config = config;
  SeedRandom(world.random, config.seed);
  // The constant sets the two streams apart; with the same seed both would draw the same numbers.
  SeedRandom(world.faultRandom, config.seed ^ 0x5EEDFA17ull);
  // At least 1, because byte times are divided by this speed.
  world.line.bitsPerSecond = std::max<uint32_t>(config.serialBitsPerSecond, 1);
  world.line.bitsPerByte = std::max<uint32_t>(config.serialBitsPerByte, 1);
  world.store.files = config.files;
  world.store.partialUploads = config.partialUploads;
  // A configured 0 means one above the highest number in use: files 3 and 7 with a partial upload
  // 9 give 10.
  world.store.nextFileNumber =
      config.nextFileNumber != 0 ? config.nextFileNumber : HighestFileNumber(config) + 1;
  ResetSimTnc(world);
  // Counts as already reported, so the station is told only of changes after the reset.
  world.line.reportedStatus = SimModemStatus(world);
  if (config.beaconIntervalMs > 0 && !config.beaconTexts.empty()) {
    ScheduleTimer(world, MsToUs(config.beaconIntervalMs), SimTimerKind::kBeacon, 0);
  }
}

uint64_t SimNextEventUs(const SimWorld& world) {
  // A waiting status change is an event due now, or a caller sleeping until the next event would
  // deliver it late.
  if (ModemStatusReportDue(world)) return world.nowUs;
  return std::min({NextStationInUs(world), NextTimerUs(world), NextRadioUs(world),
                   NextStationOutUs(world), NextCarrierReportUs(world)});
}

SimDelivery SimRunUntil(SimWorld& world, uint64_t untilUs) {
  SimDelivery delivery;
  // The unanswered byte is offered again and the clock stays put, as the front of the queue must
  // not change before the answer.
  if (world.line.deliveryPending) {
    delivery.due = true;
    delivery.byte = world.line.out.front().byte;
    return delivery;
  }
  for (;;) {
    // Any event of the previous turn may have moved the carrier, so it is followed before the
    // status is compared.
    FollowCarrier(world);
    if (ModemStatusReportDue(world)) {
      world.line.reportedStatus = SimModemStatus(world);
      delivery.due = true;
      delivery.isModemStatus = true;
      delivery.byte = world.line.reportedStatus;
      return delivery;
    }
    const uint64_t next = SimNextEventUs(world);
    if (next > untilUs) break;
    // An event time may already lie in the past; the clock never goes back.
    world.nowUs = std::max(world.nowUs, next);
    // At equal times station input runs first, then timers, radio, carrier reports and last the
    // output. One event a turn lets a status change be reported before the next event.
    if (RunStationIn(world) || RunDueTimer(world) || RunRadio(world) || RunCarrierReport(world)) {
      continue;
    }
    if (RunStationOut(world, delivery)) {
      // A carrier mark or a byte lost to a fault uses up the queue's front without anything to
      // hand over.
      if (delivery.due) return delivery;
      continue;
    }
    break;  // nothing was due after all: never spin
  }
  world.nowUs = std::max(world.nowUs, untilUs);
  return delivery;
}

void SimDelivered(SimWorld& world, bool accepted) {
  StationOutAnswered(world, accepted);
}

void SimStationTransmit(SimWorld& world, uint64_t atUs, uint8_t byte) {
  SimStationLine& line = world.line;
  if ((SimModemStatus(world) & kMsrCts) == 0) {
    ++world.stats.bytesWhileCtsLow;  // the TNC has no room for it: lost
    return;
  }
  // Rounded to the nearest microsecond: 10 bits at 9600 bits per second take 1042 us.
  const uint64_t byteUs =
      (static_cast<uint64_t>(line.bitsPerByte) * 1000000 + line.bitsPerSecond / 2) /
      line.bitsPerSecond;
  // Bytes follow one another on the line: two sent at time 0 arrive at 1042 and 2084 us.
  const uint64_t arrives = std::max({atUs, world.nowUs, line.inFreeUs}) + byteUs;
  line.inFreeUs = arrives;
  line.in.push_back({arrives, byte, kInByte});
}

void SimStationBreak(SimWorld& world, uint64_t atUs, bool on) {
  SimStationLine& line = world.line;
  // A break takes no line time itself but waits for the bytes sent before it, which keeps the
  // queue in time order.
  const uint64_t at = std::max({atUs, world.nowUs, line.inFreeUs});
  line.inFreeUs = at;
  line.in.push_back({at, 0, on ? kInBreakOn : kInBreakOff});
}

void SimStationModemControl(SimWorld& world, uint64_t atUs, uint8_t modemControl) {
  const bool rtsWasUp = (world.line.modemControl & kMcrRts) != 0;
  world.line.modemControl = modemControl;
  // Only a rise of RTS restarts the output; the next byte then takes its full time from here, not
  // from before the hold.
  if (!rtsWasUp && (modemControl & kMcrRts) != 0) {
    world.line.outFreeUs = std::max({world.line.outFreeUs, atUs, world.nowUs});
    ReleaseStationOutput(world);
  }
}

void SimStationLineSettings(SimWorld& world, uint16_t divisor, uint8_t lineControl) {
  if (divisor == 0) return;
  world.line.bitsPerSecond = std::max<uint32_t>(115200 / divisor, 1);
  const uint32_t dataBits = 5 + (lineControl & 0x03);
  const uint32_t parityBits = (lineControl & 0x08) != 0 ? 1 : 0;
  const uint32_t stopBits = (lineControl & 0x04) != 0 ? 2 : 1;
  // The leading 1 is the start bit: divisor 12 with line control 0x03 gives 9600 bits per second
  // and 1 + 8 + 0 + 1 = 10 bits.
  world.line.bitsPerByte = 1 + dataBits + parityBits + stopBits;
}

void SimStationListening(SimWorld& world, bool listening) {
  world.line.stationListening = listening;
}

uint8_t SimModemStatus(const SimWorld& world) {
  uint8_t status = kMsrDsr;
  if (!world.config.faults.ctsAbsent && !world.line.ctsHeld) status |= kMsrCts;
  // The comparison acts as an exclusive or: with dcdInverted set, DCD reads high while there is no
  // carrier.
  if (CarrierShown(world) != world.config.dcdInverted) status |= kMsrDcd;
  return status;
}

uint32_t SimSatelliteSeconds(const SimWorld& world) {
  return static_cast<uint32_t>(world.config.satelliteClockSeconds +
                               static_cast<int64_t>(world.nowUs / 1000000));
}

// The file server's side of one link: it greets the station with a login response some time
// after the carrier, cuts the station's bytes into FTL0 packets (two header bytes: the info
// length's low 8 bits, then its high 3 bits above the 5-bit type) and hands each to its handler,
// and drops a link on which nothing has happened for the idle timeout.
#include <algorithm>

#include "sim/pacsat_header.h"
#include "sim/sim_parts.h"

namespace {

// Goes out as the last of the login's five info bytes, after the clock.
constexpr uint8_t kLoginFlags = 0x04;

// The info is the satellite's clock in four bytes, low byte first, then the flags byte. The clock
// is read at each call, so a second login carries its own time.
void SendLogin(SimWorld& world) {
  ServerSendPacket(
      world, 2, LittleEndianBytes(SimSatelliteSeconds(world), 4) + static_cast<char>(kLoginFlags));
}

// The type indexes the packet counters before the switch looks at it, so it must stay within the 0
// to 31 that the mask in ServerReceive gives. Unhandled types are counted twice, by type and as
// ignored.
void Dispatch(SimWorld& world, uint8_t type, const std::string& info) {
  ++world.stats.packetsFromStation[type];
  switch (type) {
    case 0:
      ServerUploadData(world, info);
      break;
    case 1:
      ServerUploadEnd(world);
      break;
    case 3:
      ServerUploadCommand(world, info);
      break;
    case 8:
      ServerDownloadCommand(world, info);
      break;
    case 12:
      ServerDownloadAck(world, info);
      break;
    case 15:
      ServerDirectoryCommand(world, info);
      break;
    case 16:
      ServerSelectCommand(world, info);
      break;
    default:
      ++world.stats.ignoredPackets;
      break;
  }
}

// Activity only moves lastActivityUs; the pending timer is not touched and finds out here whether
// it came too early. With a timeout of 120 s and the last activity at 50 s, the check at 120 s
// sets itself again for 170 s.
void IdleCheck(SimWorld& world) {
  SimServer& server = world.server;
  const uint64_t timeoutUs = MsToUs(world.config.idleTimeoutMs);
  // Bytes still going down to the station are not quiet time, however long they take, so the check
  // waits another full timeout.
  if (RadioDownlinkBusy(world)) {
    ScheduleTimer(world, world.nowUs + timeoutUs, SimTimerKind::kIdleCheck, world.linkGeneration);
    return;
  }
  if (world.nowUs >= server.lastActivityUs + timeoutUs) {
    ++world.stats.idleDrops;
    TncLinkDown(world, false);
    return;
  }
  ScheduleTimer(world, server.lastActivityUs + timeoutUs, SimTimerKind::kIdleCheck,
                world.linkGeneration);
}

}  // namespace

void ServerLinkUp(SimWorld& world) {
  // A fresh state keeps a half-received packet, an old select list or an open transfer of the last
  // link out of this one. It must come before the fields set below.
  world.server = SimServer{};
  world.server.linkUp = true;
  world.server.lastActivityUs = world.nowUs;
  ScheduleTimer(world, world.nowUs + MsToUs(world.config.loginDelayMs), SimTimerKind::kLogin,
                world.linkGeneration);
  // With a timeout of 0 the very first check would find it already reached and drop the link, so
  // no check is started.
  if (world.config.idleTimeoutMs > 0) {
    ScheduleTimer(world, world.nowUs + MsToUs(world.config.idleTimeoutMs), SimTimerKind::kIdleCheck,
                  world.linkGeneration);
  }
}

void ServerLinkDown(SimWorld& world) {
  world.server = SimServer{};
}

void ServerReceive(SimWorld& world, const std::string& bytes) {
  SimServer& server = world.server;
  if (!server.linkUp) return;
  server.lastActivityUs = world.nowUs;
  server.received += bytes;
  // linkUp is tested again for each packet, so that nothing left in the buffer is handled once a
  // handler has ended the link.
  while (server.linkUp && server.received.size() >= 2) {
    const uint8_t first = static_cast<uint8_t>(server.received[0]);
    const uint8_t second = static_cast<uint8_t>(server.received[1]);
    // For the bytes 0x2C 0x30 the high bits give 1, so the length is 44 + 256 = 300, and the low
    // five bits give type 16.
    const size_t length = first + 256u * (second >> 5);
    // An incomplete packet stays in the buffer, header included, and is read again when more bytes
    // come.
    if (server.received.size() < length + 2) break;
    const std::string info = server.received.substr(2, length);
    // The packet is copied and taken out before its handler runs, since the handler may change the
    // server's state.
    server.received.erase(0, length + 2);
    Dispatch(world, second & 0x1F, info);
  }
}

// The length field has 11 bits, so info beyond 2047 bytes is cut off and longer contents must be
// split by the caller. For 300 bytes of type 17 the header is 0x2C 0x31.
void ServerSendPacket(SimWorld& world, uint8_t type, const std::string& info) {
  if (!world.server.linkUp) return;
  const size_t length = std::min<size_t>(info.size(), 2047);
  std::string packet;
  packet += static_cast<char>(length & 0xFF);
  packet += static_cast<char>(((length >> 8) << 5) | (type & 0x1F));
  packet += info.substr(0, length);
  ++world.stats.packetsFromServer[type & 0x1F];
  RadioDownlinkBytes(world, packet);
}

// Restarts the idle timeout from this moment, so that the station gets the whole of it after a
// long transmission.
void ServerDownlinkIdle(SimWorld& world) {
  if (world.server.linkUp) world.server.lastActivityUs = world.nowUs;
}

void RunServerTimer(SimWorld& world, const SimTimer& timer) {
  // Timers are not cancelled when a link ends. One set for an earlier link carries an older
  // generation and is dropped here.
  if (!world.server.linkUp || timer.generation != world.linkGeneration) return;
  const SimFaults& faults = world.config.faults;
  switch (timer.kind) {
    case SimTimerKind::kLogin:
      SendLogin(world);
      if (faults.unexpectedPacketType >= 0 &&
          FaultPassMatches(faults.unexpectedPacketPass, world)) {
        ServerSendPacket(world, static_cast<uint8_t>(faults.unexpectedPacketType),
                         faults.unexpectedPacketInfo);
      }
      if (faults.secondLogin && FaultPassMatches(faults.secondLoginPass, world)) {
        // Only the first login sets this timer, so the second one does not lead to a third.
        ScheduleTimer(world, world.nowUs + MsToUs(faults.secondLoginDelayMs),
                      SimTimerKind::kSecondLogin, world.linkGeneration);
      }
      break;
    case SimTimerKind::kSecondLogin:
      SendLogin(world);
      break;
    case SimTimerKind::kIdleCheck:
      IdleCheck(world);
      break;
    default:
      break;
  }
}

// The radio link between the TNC and the satellite. Up: the TNC frames the station's bytes
// when it holds a frame's worth or after PACTIME of quiet; each frame is on the air for its
// bytes plus the frame overhead, one after the other, and reaches the server whole. Down: the
// server's packets wait out its turnaround, then go as frames of up to the satellite's frame
// size and reach the TNC whole at the end of each frame.
#include <algorithm>

#include "sim/sim_parts.h"

namespace {

uint64_t AirUs(const SimWorld& world, size_t bytes) {
  const uint64_t bits = (bytes + world.config.frameOverheadBytes) * 8ull;
  const uint64_t speed = std::max<uint32_t>(world.config.radioBitsPerSecond, 1);
  return (bits * 1000000 + speed - 1) / speed;
}

// Frames what the TNC holds: every full frame, and the rest too when `all`.
void SendUplinkFrames(SimWorld& world, bool all) {
  SimRadio& radio = world.radio;
  const size_t frameBytes = std::max<uint32_t>(world.config.uplinkFrameBytes, 1);
  while (radio.upBuffer.size() >= frameBytes || (all && !radio.upBuffer.empty())) {
    const std::string bytes = radio.upBuffer.substr(0, frameBytes);
    radio.upBuffer.erase(0, bytes.size());
    const uint64_t start = std::max(world.nowUs, radio.upFreeUs);
    radio.upFreeUs = start + AirUs(world, bytes.size());
    radio.upFrames.push_back({radio.upFreeUs, bytes});
  }
  if (radio.upBuffer.empty()) radio.upFlushUs = kSimNever;
}

uint64_t DownlinkStartUs(const SimWorld& world) {
  const SimRadio& radio = world.radio;
  if (radio.downInFlight || radio.downChunks.empty()) return kSimNever;
  return std::max(radio.downChunks.front().readyUs, radio.downFreeUs);
}

void StartDownlinkFrame(SimWorld& world) {
  SimRadio& radio = world.radio;
  const size_t frameBytes = std::max<uint32_t>(world.config.downlinkFrameBytes, 1);
  radio.downFrame.clear();
  while (!radio.downChunks.empty() && radio.downChunks.front().readyUs <= world.nowUs &&
         radio.downFrame.size() < frameBytes) {
    std::string& chunk = radio.downChunks.front().bytes;
    const size_t take = std::min(frameBytes - radio.downFrame.size(), chunk.size());
    radio.downFrame += chunk.substr(0, take);
    chunk.erase(0, take);
    if (chunk.empty()) radio.downChunks.pop_front();
  }
  radio.downInFlight = true;
  radio.downEndUs = world.nowUs + AirUs(world, radio.downFrame.size());
}

}  // namespace

uint64_t NextRadioUs(const SimWorld& world) {
  const SimRadio& radio = world.radio;
  uint64_t next = DownlinkStartUs(world);
  if (!radio.upBuffer.empty()) next = std::min(next, radio.upFlushUs);
  if (!radio.upFrames.empty()) next = std::min(next, radio.upFrames.front().endUs);
  if (radio.downInFlight) next = std::min(next, radio.downEndUs);
  return next;
}

bool RunRadio(SimWorld& world) {
  SimRadio& radio = world.radio;
  if (!radio.upBuffer.empty() && radio.upFlushUs <= world.nowUs) {
    SendUplinkFrames(world, true);
    return true;
  }
  if (!radio.upFrames.empty() && radio.upFrames.front().endUs <= world.nowUs) {
    const std::string bytes = radio.upFrames.front().bytes;
    radio.upFrames.pop_front();
    ServerReceive(world, bytes);
    return true;
  }
  if (radio.downInFlight && radio.downEndUs <= world.nowUs) {
    radio.downInFlight = false;
    radio.downFreeUs = world.nowUs;
    const std::string bytes = radio.downFrame;
    radio.downFrame.clear();
    TncLinkData(world, bytes);
    if (radio.downChunks.empty()) ServerDownlinkIdle(world);
    return true;
  }
  if (DownlinkStartUs(world) <= world.nowUs) {
    StartDownlinkFrame(world);
    return true;
  }
  return false;
}

void RadioUplinkBytes(SimWorld& world, const std::string& bytes) {
  SimRadio& radio = world.radio;
  radio.upBuffer += bytes;
  radio.upFlushUs = world.nowUs + MsToUs(world.config.pactimeMs);
  SendUplinkFrames(world, false);
}

void RadioFlushUplink(SimWorld& world) {
  SendUplinkFrames(world, true);
}

void RadioDownlinkBytes(SimWorld& world, const std::string& bytes) {
  world.radio.downChunks.push_back({world.nowUs + MsToUs(world.config.serverTurnaroundMs), bytes});
}

bool RadioDownlinkBusy(const SimWorld& world) {
  return world.radio.downInFlight || !world.radio.downChunks.empty();
}

void ResetRadio(SimWorld& world) {
  const uint64_t now = world.nowUs;
  world.radio = SimRadio{};
  world.radio.upFreeUs = now;
  world.radio.downFreeUs = now;
}

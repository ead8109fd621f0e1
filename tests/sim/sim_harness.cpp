/*
 * Runs a virtual serial device on a virtual clock, so that a test can send bytes, advance time and
 * then inspect what came back. The device reports bytes and modem status through static callbacks,
 * which find the live harness through gHarness. Receive logs each byte, parses packets while the
 * carrier is up and then calls the test's hook. Replies come in as the clock moves, so a test has
 * to send or run for a while before it looks for output. The free functions build and take apart
 * the byte strings used on the link.
 */
#include "sim_harness.h"

#include "platform/serial_device.h"

namespace {
// The callbacks carry no context argument, so they reach their object here. The harness
// constructed last takes the slot, so two alive at once would not both receive.
SimHarness* gHarness = nullptr;
}

SimHarness::SimHarness(const SimConfig& config) {
  device = std::make_unique<VirtualSimDevice>(clock, config);
  clock.AddActor(device.get());
  gHarness = this;
  std::string reason;
  (void)device->Open(reason);
  device->SetModemControl(kMcrDtr | kMcrRts | kMcrOut2);
  // Read before receiving starts, so Carrier() has a real line state even if no status callback
  // ever comes.
  modemStatus_ = device->ModemStatus();
  device->StartReceiving({&SimHarness::Handler, &SimHarness::StatusHandler});
}

SimHarness::~SimHarness() {
  // The clock was given a raw pointer, and the device, declared after the clock, is destroyed
  // first; it has to be unregistered while it still exists.
  clock.RemoveActor(device.get());
  if (gHarness == this) gHarness = nullptr;
}

bool SimHarness::Handler(uint8_t byte) {
  // Returning false leaves the byte unlogged and tells the device that it was not taken.
  if (gHarness == nullptr || !gHarness->acceptBytes) return false;
  gHarness->Receive(byte);
  return true;
}

void SimHarness::StatusHandler(uint8_t status) {
  if (gHarness != nullptr) gHarness->modemStatus_ = status;
}

void SimHarness::Receive(uint8_t byte) {
  const bool carrier = Carrier();
  received.push_back({byte, clock.NowMs(), carrier});
  // On a carrier rise, drops the partial packet left from the previous link, which would otherwise
  // shift the framing of the new one.
  if (carrier && !carrierSeen_) packetBytes_.clear();
  carrierSeen_ = carrier;
  if (carrier) {
    packetBytes_ += static_cast<char>(byte);
    while (packetBytes_.size() >= 2) {
      const uint8_t first = static_cast<uint8_t>(packetBytes_[0]);
      const uint8_t second = static_cast<uint8_t>(packetBytes_[1]);
      // The length's low eight bits are in the first byte and its high three in the top of the
      // second, above the five type bits. Bytes 0x2C 0x22 give 44 + 256 = 300 with type 2.
      const size_t length = first + 256u * (second >> 5);
      if (packetBytes_.size() < length + 2) break;
      packets.push_back(
          {static_cast<uint8_t>(second & 0x1F), packetBytes_.substr(2, length), clock.NowMs()});
      packetBytes_.erase(0, length + 2);
    }
  }
  if (onByte) onByte(byte);
}

void SimHarness::Send(const std::string& bytes) {
  for (char c : bytes) {
    device->Transmit(static_cast<uint8_t>(c));
    clock.DelayMs(1);
  }
}

void SimHarness::Break() {
  device->SetBreak(true);
  clock.DelayMs(200);
  device->SetBreak(false);
  clock.DelayMs(150);
}

void SimHarness::EnterCommandMode() {
  Break();
  Send("\x03");
  clock.DelayMs(50);
}

void SimHarness::RunMs(uint64_t ms) {
  clock.AdvanceTo(clock.NowMs() + ms);
}

bool SimHarness::RunUntil(const std::function<bool()>& done, uint64_t limitMs) {
  const uint64_t end = clock.NowMs() + limitMs;
  while (!done()) {
    if (clock.NowMs() >= end) return false;
    const uint64_t next = device->NextEventMs();
    // Jumps to the next event, but by at least 1 ms so the loop ends, and not past the limit. With
    // now 100, next event 100 and end 105, it goes to 101.
    clock.AdvanceTo(std::min(end, std::max(next, clock.NowMs() + 1)));
  }
  return true;
}

bool SimHarness::Carrier() const {
  return (modemStatus_ & kMsrDcd) != 0;
}

std::string SimHarness::Text() const {
  std::string text;
  for (const ReceivedByte& r : received) text += static_cast<char>(r.byte);
  return text;
}

std::string SimHarness::TextSinceMark() const {
  // Text() holds one character for each received byte, so the mark, a count of bytes, is also an
  // offset into the text.
  return Text().substr(mark_);
}

void SimHarness::SendPacket(uint8_t type, const std::string& info) {
  std::string packet;
  packet += static_cast<char>(info.size() & 0xFF);
  // Three bits remain for the high part of the size, so info can be at most 2047 bytes, and type
  // has to be below 32.
  packet += static_cast<char>(((info.size() >> 8) << 5) | type);
  Send(packet + info);
}

bool SimHarness::WaitForPacket(uint8_t type, uint64_t limitMs) {
  // Packets that came before the call do not count, so an old response of the same type cannot
  // satisfy the wait.
  const size_t before = packets.size();
  return RunUntil(
      [&] {
        for (size_t i = before; i < packets.size(); ++i) {
          if (packets[i].type == type) return true;
        }
        return false;
      },
      limitMs);
}

bool SimHarness::ConnectAndLogin() {
  SendLine("conmode trans");
  SendLine("connect " + World().config.satelliteCallsign);
  return WaitForPacket(2);
}

std::string LittleEndian(uint32_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string SelectAll(uint32_t stamp) {
  // The literal contains a zero byte, so its length is passed explicitly; without it the string
  // would end after two bytes.
  return std::string("\x90\x12\x00\x04", 4) + LittleEndian(stamp, 4) + std::string(1, '\0');
}

std::string SelectDestination(const std::string& pattern, uint32_t stamp) {
  return std::string("\x84\x14\x00", 3) + static_cast<char>(pattern.size()) + pattern +
         std::string("\x90\x12\x00\x04", 4) + LittleEndian(stamp, 4) + "\x01" +
         std::string(1, '\0');
}

bool SplitHeaders(const std::string& bytes, std::vector<std::string>& headers) {
  headers.clear();
  size_t p = 0;
  while (p < bytes.size()) {
    if (p + 2 > bytes.size() || static_cast<uint8_t>(bytes[p]) != 0xAA ||
        static_cast<uint8_t>(bytes[p + 1]) != 0x55) {
      return false;
    }
    size_t q = p + 2;
    for (;;) {
      // Also catches an item whose length ran past the end of the bytes, since q is then already
      // beyond them.
      if (q + 3 > bytes.size()) return false;
      const bool end = bytes[q] == 0 && bytes[q + 1] == 0 && bytes[q + 2] == 0;
      q += 3 + static_cast<uint8_t>(bytes[q + 2]);
      if (end) break;
    }
    if (q > bytes.size()) return false;
    headers.push_back(bytes.substr(p, q - p));
    p = q;
  }
  return true;
}

std::string ItemData(const std::string& header, uint16_t id) {
  size_t q = 2;
  while (q + 3 <= header.size()) {
    const uint16_t itemId = static_cast<uint16_t>(static_cast<uint8_t>(header[q]) |
                                                  static_cast<uint8_t>(header[q + 1]) << 8);
    const size_t length = static_cast<uint8_t>(header[q + 2]);
    if (itemId == 0 && length == 0) break;
    if (itemId == id) return header.substr(q + 3, length);
    q += 3 + length;
  }
  return {};
}

// Reads up to four bytes, lowest first: data 0x10 0x27 gives 0x2710, or 10000. A missing item
// gives 0, the same as a stored zero.
uint32_t ItemNumber(const std::string& header, uint16_t id) {
  const std::string data = ItemData(header, id);
  uint32_t value = 0;
  for (size_t i = 0; i < data.size() && i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
  }
  return value;
}

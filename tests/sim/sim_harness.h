// A scripted station for the simulator's tests: it drives the virtual-time device the way the
// station's driver does (bytes paced 1 ms apart, a 200 ms break), records every byte it
// receives with the carrier state the line showed at its place in the stream, and decodes the bytes
// received while the carrier is up as FTL0 packets with its own decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/doubles/virtual_clock.h"
#include "sim/virtual_device.h"

struct TestPacket {
  uint8_t type = 0;
  std::string info;
  uint64_t atMs = 0;
};

struct ReceivedByte {
  uint8_t byte = 0;
  uint64_t atMs = 0;
  bool carrier = false;
};

class SimHarness {
 public:
  explicit SimHarness(const SimConfig& config);
  ~SimHarness();

  VirtualClock clock;
  std::unique_ptr<VirtualSimDevice> device;
  SimWorld& World() { return device->World(); }

  void Send(const std::string& bytes);
  void SendLine(const std::string& text) { Send(text + "\r"); }
  void Break();
  // Break, then Ctrl-C, as the station enters the TNC's command mode.
  void EnterCommandMode();
  void RunMs(uint64_t ms);
  // Runs event by event until `done` or `limitMs` of virtual time have passed; false then.
  bool RunUntil(const std::function<bool()>& done, uint64_t limitMs = 600000);
  // The carrier as the line showed it after the last byte received.
  bool Carrier() const;

  // Everything received, as text.
  std::string Text() const;
  // Received since the last Mark().
  std::string TextSinceMark() const;
  void Mark() { mark_ = received.size(); }

  // FTL0 on the link.
  void SendPacket(uint8_t type, const std::string& info);
  bool WaitForPacket(uint8_t type, uint64_t limitMs = 600000);
  // Sets transparent connect mode, connects and waits for the carrier and the login response.
  bool ConnectAndLogin();

  std::vector<ReceivedByte> received;
  std::vector<TestPacket> packets;  // decoded from bytes received while the carrier was up
  bool acceptBytes = true;          // false: the station's ring is full
  std::function<void(uint8_t)> onByte;

 private:
  static bool Handler(uint8_t byte);
  static void StatusHandler(uint8_t status);
  void Receive(uint8_t byte);
  std::string packetBytes_;
  size_t mark_ = 0;
  bool carrierSeen_ = false;
  uint8_t modemStatus_ = 0;
};

// Test helpers.
std::string LittleEndian(uint32_t value, int count);
std::string SelectAll(uint32_t stamp);
std::string SelectDestination(const std::string& pattern, uint32_t stamp);
// Splits concatenated PACSAT headers; false when the bytes do not end with a whole header.
bool SplitHeaders(const std::string& bytes, std::vector<std::string>& headers);
// The data of an item of a header, or empty.
std::string ItemData(const std::string& header, uint16_t id);
uint32_t ItemNumber(const std::string& header, uint16_t id);

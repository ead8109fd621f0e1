// The frames of Dire Wolf's AGW port: a 36-byte header (radio port, kind, PID, the calls from
// and to, the data length, a user field), then the data. Numbers are little-endian; each call
// is a text of at most 9 characters, padded with zeros to 10.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kAgwHeaderBytes = 36;
constexpr size_t kAgwCallBytes = 10;
// Longer data from the peer means the stream has lost its framing.
constexpr uint32_t kAgwMostData = 65536;
constexpr uint8_t kAgwPidText = 0xF0;  // no layer 3

struct AgwFrame {
  uint8_t port = 0;
  char kind = 0;
  uint8_t pid = 0;
  std::string callFrom;
  std::string callTo;
  std::string data;
};

std::string EncodeAgwFrame(const AgwFrame& frame);

enum class AgwTake { kFrame, kNeedMore, kBroken };
// Takes the first whole frame off the front of `stream`.
[[nodiscard]] AgwTake TakeAgwFrame(std::string& stream, AgwFrame& frame);

// The data of a 'v' connect: the number of digipeaters, then each call in 10 bytes.
std::string AgwViaData(const std::vector<std::string>& via);

// A callsign AX.25 can carry: 1 to 6 letters or digits, then optionally "-" and an SSID 0-15.
bool ValidAx25Call(const std::string& call);

// The 4-byte little-endian count of a 'Y' answer; false when the data is short.
[[nodiscard]] bool AgwCount(const std::string& data, uint32_t& count);

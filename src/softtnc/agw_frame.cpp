/*
 * Turns frames into bytes for the connection and cuts them back out of the incoming stream.
 * Encoder and decoder share the same fixed offsets, so a layout change must be made in both. The
 * caller keeps received bytes in one string, from which a finished frame is removed while an
 * unfinished one waits for more.
 */
#include "softtnc/agw_frame.h"

#include <algorithm>
#include <cctype>

namespace {

void PutLittleEndian(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLittleEndian(const std::string& in, size_t at) {
  uint32_t value = 0;
  // Starts at the highest byte: 2C 01 00 00 gives 300. The cast keeps a byte of 0x80 or more from
  // being sign-extended.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(in[at + i]);
  return value;
}

void PutCall(std::string& out, size_t at, const std::string& call) {
  // Replaces as many characters as it copies, so the string keeps its length; the tenth byte stays
  // zero.
  out.replace(at, std::min(call.size(), kAgwCallBytes - 1), call, 0, kAgwCallBytes - 1);
}

std::string GetCall(const std::string& in, size_t at) {
  std::string call = in.substr(at, kAgwCallBytes);
  size_t end = call.find('\0');
  return end == std::string::npos ? call : call.substr(0, end);
}

}  // namespace

std::string EncodeAgwFrame(const AgwFrame& frame) {
  std::string out(kAgwHeaderBytes, '\0');
  out[0] = static_cast<char>(frame.port);
  out[4] = frame.kind;
  out[6] = static_cast<char>(frame.pid);
  PutCall(out, 8, frame.callFrom);
  PutCall(out, 18, frame.callTo);
  PutLittleEndian(out, 28, static_cast<uint32_t>(frame.data.size()));
  return out + frame.data;
}

AgwTake TakeAgwFrame(std::string& stream, AgwFrame& frame) {
  if (stream.size() < kAgwHeaderBytes) return AgwTake::kNeedMore;
  const uint32_t length = GetLittleEndian(stream, 28);
  // Checked before waiting for the data, or a corrupt length would leave the caller waiting for
  // bytes that never come. Neither early answer changes `stream` or `frame`.
  if (length > kAgwMostData) return AgwTake::kBroken;
  if (stream.size() < kAgwHeaderBytes + length) return AgwTake::kNeedMore;
  frame.port = static_cast<uint8_t>(stream[0]);
  frame.kind = stream[4];
  frame.pid = static_cast<uint8_t>(stream[6]);
  frame.callFrom = GetCall(stream, 8);
  frame.callTo = GetCall(stream, 18);
  frame.data = stream.substr(kAgwHeaderBytes, length);
  stream.erase(0, kAgwHeaderBytes + length);
  return AgwTake::kFrame;
}

std::string AgwViaData(const std::vector<std::string>& via) {
  std::string data(1 + via.size() * kAgwCallBytes, '\0');
  data[0] = static_cast<char>(via.size());
  for (size_t i = 0; i < via.size(); ++i) PutCall(data, 1 + i * kAgwCallBytes, via[i]);
  return data;
}

bool ValidAx25Call(const std::string& call) {
  const size_t dash = call.find('-');
  const std::string base = call.substr(0, dash);
  if (base.empty() || base.size() > 6) return false;
  for (char c : base) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  if (dash == std::string::npos) return true;
  const std::string ssid = call.substr(dash + 1);
  if (ssid.empty() || ssid.size() > 2) return false;
  for (char c : ssid) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // At most two digits get here, so stoi cannot throw; "-15" passes and "-16" fails.
  return std::stoi(ssid) <= 15;
}

bool AgwCount(const std::string& data, uint32_t& count) {
  if (data.size() < 4) return false;
  count = GetLittleEndian(data, 0);
  return true;
}

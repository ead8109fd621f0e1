// A station with a server-mode link at hand: packets built from hex text, fed byte by byte to
// the packet receiver, the carrier raised and dropped, files of known content.
#pragma once

#include <cstdint>
#include <string>

#include "ftl0/packet.h"
#include "ftl0/session.h"
#include "platform/serial_device.h"
#include "sim/pacsat_header.h"
#include "support/station_fixture.h"
#include "tnc/link_monitor.h"

// "09 08 2B" as bytes.
inline std::string Bytes(const std::string& hex) {
  std::string bytes;
  size_t i = 0;
  while (i < hex.size()) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return bytes;
}

// Bytes as hex text, for readable failures.
inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// An FTL0 packet: the two header bytes for `info`, then `info`.
inline std::string Packet(uint16_t type, const std::string& info) {
  std::string packet;
  packet += static_cast<char>(info.size() & 0xFF);
  packet += static_cast<char>(((info.size() >> 8) << 5) | type);
  return packet + info;
}

// Four bytes, least significant first.
inline std::string Long(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A satellite's file of `size` bytes (80 or more): the short PACSAT file header of the
// satellite's own files, as the simulated server makes it, then body bytes of every value,
// different for each seed.
inline std::string FileContent(size_t size, uint32_t seed = 1) {
  SimFile file;
  file.number = 0x1A2B;
  file.name = "LOG" + std::to_string(seed);
  file.shortHeader = true;
  const size_t headerLength = FileContents(file).size();
  uint32_t state = seed * 2654435761u + 12345u;
  for (size_t i = headerLength; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    file.body += static_cast<char>(state >> 24);
  }
  return FileContents(file);
}

// Printable text, for uploads whose bytes must not look like a packet header on the wire.
inline std::string TextContent(size_t size) {
  std::string content;
  for (size_t i = 0; i < size; ++i) content += static_cast<char>('a' + i % 26);
  return content;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class TransferFixture : public StationFixture {
 protected:
  void Feed(const std::string& bytes) {
    for (unsigned char byte : bytes) ReceivePacketByte(byte);
  }
  void RaiseCarrier() {
    serial.SetModemStatus(serial.ModemStatus() | kMsrDcd);
    CheckLink();
  }
  void DropCarrier() {
    serial.SetModemStatus(serial.ModemStatus() & static_cast<uint8_t>(~kMsrDcd));
    CheckLink();
  }
  // A login response with time 0x5A9E6256 and flags 4, as a real server sends it.
  std::string LoginPacket() { return Bytes("05 02 56 62 9E 5A 04"); }
};

// What an RFC 2217 server (or anything listening on its port) sends, through the Telnet parser
// the network serial device uses: data bytes, negotiations and subnegotiations, their payloads
// cut to the parser's bound. The events, framed again as a server would send them, parse to the
// same events: nothing is lost or made up between the framing and the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_station.h"
#include "platform/linux/telnet.h"

namespace {

std::vector<telnet::Event> Parse(const std::string& bytes) {
  telnet::Parser parser;
  std::vector<telnet::Event> events;
  telnet::Event event;
  for (char c : bytes) {
    if (parser.Feed(static_cast<uint8_t>(c), event)) events.push_back(event);
  }
  return events;
}

std::string Frame(const telnet::Event& event) {
  switch (event.kind) {
    case telnet::Event::kData:
      return telnet::DataByte(event.byte);
    case telnet::Event::kNegotiation:
      return telnet::Negotiation(event.byte, event.option);
    case telnet::Event::kSubnegotiation: {
      std::string framed = {static_cast<char>(telnet::kIac), static_cast<char>(telnet::kSb),
                            static_cast<char>(event.option)};
      for (char c : event.payload) {
        framed += c;
        if (static_cast<uint8_t>(c) == telnet::kIac) framed += c;
      }
      return framed + static_cast<char>(telnet::kIac) + static_cast<char>(telnet::kSe);
    }
    case telnet::Event::kNone:
      break;
  }
  return {};
}

bool Same(const telnet::Event& a, const telnet::Event& b) {
  return a.kind == b.kind && a.byte == b.byte && a.option == b.option && a.payload == b.payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<telnet::Event> events =
      Parse(std::string(reinterpret_cast<const char*>(data), size));
  std::string framed;
  for (const telnet::Event& event : events) {
    FUZZ_CHECK(event.kind != telnet::Event::kNone, "an empty event");
    FUZZ_CHECK(event.payload.size() <= 64, "a subnegotiation past the parser's bound");
    framed += Frame(event);
  }
  const std::vector<telnet::Event> again = Parse(framed);
  FUZZ_CHECK(again.size() == events.size(), "framed again, the events differ in number");
  for (size_t i = 0; i < events.size(); ++i) {
    FUZZ_CHECK(Same(again[i], events[i]), "event " + std::to_string(i) + " differs");
  }
  // A COM-PORT command the device sends (its numbers are 0 to 12) parses back to its command
  // and value.
  if (size >= 1) {
    const uint8_t number = data[0] % 13;
    const std::string value(reinterpret_cast<const char*>(data + 1), std::min<size_t>(size - 1, 8));
    const std::vector<telnet::Event> command = Parse(telnet::ComPortCommand(number, value));
    FUZZ_CHECK(command.size() == 1 && command[0].kind == telnet::Event::kSubnegotiation &&
                   command[0].option == telnet::kComPort &&
                   command[0].payload == static_cast<char>(number) + value,
               "a COM-PORT command does not parse back");
  }
  return 0;
}

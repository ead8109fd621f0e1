/*
 * Checks the Telnet parser on byte strings fed one at a time, and the framing functions against
 * the exact bytes expected on the wire.
 */
#include "platform/linux/telnet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using telnet::Event;

std::vector<Event> Parse(const std::string& bytes) {
  telnet::Parser parser;
  std::vector<Event> events;
  Event event;
  for (char c : bytes) {
    // Feed returns true only when a byte completes an event, so one Event object serves the whole
    // loop.
    if (parser.Feed(static_cast<uint8_t>(c), event)) events.push_back(event);
  }
  return events;
}

TEST(Telnet, SplitsDataFromCommands) {
  // a, IAC IAC, IAC NOP, IAC DO 44, IAC SB 44 107 IAC IAC IAC SE, b
  std::string wire(
      "a\xFF\xFF\xFF\xF1\xFF\xFD\x2C\xFF\xFA\x2C\x6B\xFF\xFF\xFF\xF0"
      "b",
      17);
  // The NOP yields no event, hence five events.
  std::vector<Event> events = Parse(wire);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, Event::kData);
  EXPECT_EQ(events[0].byte, 'a');
  EXPECT_EQ(events[1].kind, Event::kData);
  EXPECT_EQ(events[1].byte, 0xFF);
  EXPECT_EQ(events[2].kind, Event::kNegotiation);
  EXPECT_EQ(events[2].byte, telnet::kDo);
  EXPECT_EQ(events[2].option, telnet::kComPort);
  EXPECT_EQ(events[3].kind, Event::kSubnegotiation);
  EXPECT_EQ(events[3].option, telnet::kComPort);
  EXPECT_EQ(events[3].payload, std::string("\x6B\xFF", 2));
  EXPECT_EQ(events[4].byte, 'b');
}

TEST(Telnet, LongSubnegotiationIsCutNotGrown) {
  // The final "d" is a literal of its own because a hex escape would take it in as another digit.
  std::string wire = std::string("\xFF\xFA\x2C", 3) + std::string(10000, 'x') +
                     "\xFF\xF0"
                     "d";
  std::vector<Event> events = Parse(wire);
  ASSERT_EQ(events.size(), 2u);
  // The payload stops at 64 bytes, yet the parser still finds the closing IAC SE, so 'd' arrives
  // as data.
  EXPECT_EQ(events[0].payload.size(), 64u);
  EXPECT_EQ(events[1].byte, 'd');
}

TEST(Telnet, FramesWhatTheClientSends) {
  EXPECT_EQ(telnet::DataByte(0xFF), std::string("\xFF\xFF", 2));
  EXPECT_EQ(telnet::DataByte('A'), "A");
  // The last byte of the value is 0xFF and must be doubled; the explicit lengths keep the zero
  // bytes.
  EXPECT_EQ(telnet::ComPortCommand(telnet::kSetBaudRate, std::string("\x00\x00\x25\xFF", 4)),
            std::string("\xFF\xFA\x2C\x01\x00\x00\x25\xFF\xFF\xFF\xF0", 11));
  EXPECT_EQ(telnet::Negotiation(telnet::kWill, telnet::kBinary), std::string("\xFF\xFB\x00", 3));
}

}  // namespace

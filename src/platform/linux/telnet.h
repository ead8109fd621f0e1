// The Telnet framing that an RFC 2217 server speaks: IAC commands, option negotiation,
// subnegotiations, and the COM-PORT option's command numbers. The parser splits a received
// stream into data bytes and commands; the builders frame what the client sends.
#pragma once

#include <cstdint>
#include <string>

namespace telnet {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kComPort = 44;

// COM-PORT commands from the client; the server answers with the same number plus 100.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyModemState = 7;
constexpr uint8_t kSetModemStateMask = 11;
constexpr uint8_t kServerOffset = 100;

// Values of SET-PARITY, SET-STOPSIZE and SET-CONTROL.
constexpr uint8_t kParityNone = 1, kParityOdd = 2, kParityEven = 3, kParityMark = 4,
                  kParitySpace = 5;
constexpr uint8_t kStopOne = 1, kStopTwo = 2, kStopOneAndHalf = 3;
constexpr uint8_t kControlNoFlow = 1, kControlBreakOn = 5, kControlBreakOff = 6, kControlDtrOn = 8,
                  kControlDtrOff = 9, kControlRtsOn = 11, kControlRtsOff = 12;

struct Event {
  enum Kind { kNone, kData, kNegotiation, kSubnegotiation } kind = kNone;
  uint8_t byte = 0;     // kData: the byte; kNegotiation: WILL, WONT, DO or DONT
  uint8_t option = 0;   // kNegotiation, kSubnegotiation
  std::string payload;  // kSubnegotiation: the bytes after the option, IAC IAC undone
};

class Parser {
 public:
  // Feeds one received byte; true when it completes an event.
  [[nodiscard]] bool Feed(uint8_t byte, Event& event);
  void Reset() { state_ = kData; }

 private:
  // Subnegotiations longer than this are cut; the COM-PORT option's are a few bytes.
  static constexpr size_t kMaxPayload = 64;
  enum State { kData, kCommand, kOption, kSubOption, kSubData, kSubIac } state_ = kData;
  uint8_t verb_ = 0;
  uint8_t subOption_ = 0;
  std::string payload_;
};

// Which options are on at each end, for the client of a serial port server: it offers
// COM-PORT, BINARY and SUPPRESS-GO-AHEAD itself and takes BINARY and SUPPRESS-GO-AHEAD from the
// server. Answers each WILL, WONT, DO or DONT so that no option loops: an option already in
// the asked state gets no answer.
class Options {
 public:
  // The client's opening offers (WILL and DO), the states set accordingly.
  std::string Start();
  // The answer to the server's `verb` for `option`, or empty.
  std::string Answer(uint8_t verb, uint8_t option);

 private:
  bool weWill_[256] = {};
  bool weDo_[256] = {};
};

// A negotiation: IAC verb option.
std::string Negotiation(uint8_t verb, uint8_t option);
// A COM-PORT subnegotiation with its value bytes, IAC doubled.
std::string ComPortCommand(uint8_t command, const std::string& value);
// One data byte as it goes on the wire.
std::string DataByte(uint8_t byte);

}  // namespace telnet

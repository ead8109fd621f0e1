/*
 * Turns a received Telnet stream into data, negotiation and subnegotiation events, and frames what
 * is sent the other way. The parser keeps its state between bytes, so a command split across two
 * reads is still recognised. The option table remembers what each side has offered or agreed to,
 * which lets the answers to supported options stop once both ends agree.
 */
#include "platform/linux/telnet.h"

namespace telnet {

// Returns true when this byte completes an event, and leaves `event` untouched otherwise. For IAC
// IAC the first call returns false and the second yields a single data byte.
bool Parser::Feed(uint8_t byte, Event& event) {
  switch (state_) {
    case kData:
      if (byte == kIac) {
        state_ = kCommand;
        return false;
      }
      event = Event{Event::kData, byte, 0, {}};
      return true;
    case kCommand:
      switch (byte) {
        case kIac:
          state_ = kData;
          event = Event{Event::kData, kIac, 0, {}};
          return true;
        case kWill:
        case kWont:
        case kDo:
        case kDont:
          verb_ = byte;
          state_ = kOption;
          return false;
        case kSb:
          state_ = kSubOption;
          return false;
        default:  // NOP, GA and the other one-byte commands carry nothing here
          state_ = kData;
          return false;
      }
    case kOption:
      state_ = kData;
      event = Event{Event::kNegotiation, verb_, byte, {}};
      return true;
    case kSubOption:
      subOption_ = byte;
      payload_.clear();
      state_ = kSubData;
      return false;
    case kSubData:
      if (byte == kIac) {
        state_ = kSubIac;
      } else if (payload_.size() < kMaxPayload) {
        // Past kMaxPayload bytes are dropped but still parsed, so memory stays bounded and the
        // data that follows stays in step.
        payload_ += static_cast<char>(byte);
      }
      return false;
    case kSubIac:
      if (byte == kIac) {
        if (payload_.size() < kMaxPayload) payload_ += static_cast<char>(kIac);
        state_ = kSubData;
        return false;
      }
      // IAC SE ends it; any other command after IAC ends it too.
      state_ = kData;
      event = Event{Event::kSubnegotiation, 0, subOption_, payload_};
      return true;
  }
  return false;
}

namespace {
bool LocalOption(uint8_t option) {
  return option == kComPort || option == kBinary || option == kSuppressGoAhead;
}
// COM-PORT is missing here because this end offers it: a server's own WILL COM-PORT gets DONT.
bool RemoteOption(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}
}  // namespace

std::string Options::Start() {
  *this = Options{};
  std::string start;
  for (uint8_t option : {kComPort, kBinary, kSuppressGoAhead}) {
    start += Negotiation(kWill, option);
    // Marked before the server replies, so its DO is taken as agreement and draws no answer.
    weWill_[option] = true;
  }
  for (uint8_t option : {kBinary, kSuppressGoAhead}) {
    start += Negotiation(kDo, option);
    weDo_[option] = true;
  }
  return start;
}

// An empty string means nothing to send. After Start, a first DONT COM-PORT clears the flag and
// returns WONT; a second finds it clear and returns nothing.
std::string Options::Answer(uint8_t verb, uint8_t option) {
  switch (verb) {
    case kDo:
      if (!LocalOption(option)) return Negotiation(kWont, option);
      if (weWill_[option]) return "";
      weWill_[option] = true;
      return Negotiation(kWill, option);
    case kDont:
      if (!weWill_[option]) return "";
      weWill_[option] = false;
      return Negotiation(kWont, option);
    case kWill:
      if (!RemoteOption(option)) return Negotiation(kDont, option);
      if (weDo_[option]) return "";
      weDo_[option] = true;
      return Negotiation(kDo, option);
    case kWont:
      if (!weDo_[option]) return "";
      weDo_[option] = false;
      return Negotiation(kDont, option);
    default:
      return "";
  }
}

std::string Negotiation(uint8_t verb, uint8_t option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string ComPortCommand(uint8_t command, const std::string& value) {
  std::string frame{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kComPort),
                    static_cast<char>(command)};
  for (char c : value) {
    frame += c;
    // A value of 00 FF goes out as 00 FF FF; a lone FF would be read as the start of a command.
    if (static_cast<uint8_t>(c) == kIac) frame += c;
  }
  frame += static_cast<char>(kIac);
  frame += static_cast<char>(kSe);
  return frame;
}

std::string DataByte(uint8_t byte) {
  if (byte == kIac) return std::string(2, static_cast<char>(kIac));
  return std::string(1, static_cast<char>(byte));
}

}  // namespace telnet

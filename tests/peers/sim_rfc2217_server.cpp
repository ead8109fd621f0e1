/*
 * Serves the simulated serial device to one TCP client at a time on the loopback address. The
 * server thread in Run waits on the stop pipe and on either the listener or the client; client
 * bytes pass through the Telnet parser to Receive, which transmits data to the device, answers
 * negotiations or applies COM-PORT commands. In the other direction the device calls OnByte and
 * OnModemStatus, which find the server through gServer and write to the client. mutex_ guards what
 * both sides use: the socket, line status, mask and counters. SendLocked and ReportLocked expect
 * the caller to hold it already and must not lock it again.
 */
#include "peers/sim_rfc2217_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/realtime_device.h"

namespace {

// The device's handlers are static functions that get no object, so this is their way to the
// server. It is set first in the constructor and cleared last in the destructor.
SimRfc2217Server* gServer = nullptr;

constexpr uint8_t kQuery = 0;  // a COM-PORT value asking for the current setting

// High byte first, the order ComPortCommand also reads: 9600 is 0x2580 and gives 00 00 25 80.
std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The options the server announces itself with WILL. COM-PORT is missing on purpose of the
// protocol's roles: it is accepted when the client says WILL, but a DO for it is refused.
bool OfferedOption(uint8_t option) {
  return option == telnet::kBinary || option == telnet::kSuppressGoAhead;
}

}  // namespace

// When a socket call or the pipe fails, listener_ goes back to -1 and the constructor returns
// before the device is opened or the thread started. Listening() must be checked before the port
// is used.
SimRfc2217Server::SimRfc2217Server(const SimConfig& config, int port)
    : device_(MakeRealTimeSimDevice(config)) {
  gServer = this;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t size = sizeof address;
  // getsockname overwrites `address` with what was really bound, so port 0 turns into the number
  // the system chose. The pipe comes last; after an earlier failure stop_ still holds -1 twice.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(stop_, O_CLOEXEC) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  std::string reason;
  (void)device_->Open(reason);
  device_->SetModemControl(modemControl_);  // a served port is open with DTR and RTS up
  ApplyLine();
  // Read before the handlers are installed, so that the first status they get is compared with the
  // real lines and not with 0.
  status_ = device_->ModemStatus();
  device_->StartReceiving({&SimRfc2217Server::OnByte, &SimRfc2217Server::OnModemStatus});
  thread_ = std::thread([this] { Run(); });
}

SimRfc2217Server::~SimRfc2217Server() {
  // The thread exists only if listening succeeded. Its poll has no timeout, so a byte in the pipe
  // is what wakes it to return.
  if (thread_.joinable()) {
    char byte = 1;
    if (::write(stop_[1], &byte, 1) != 1) {
    }
    thread_.join();
  }
  // Done before the mutex is taken: the handlers lock it too, so a Close that waited for a running
  // handler could not finish while it was held here.
  device_->Close();
  std::lock_guard<std::mutex> lock(mutex_);
  if (client_ >= 0) ::close(client_);
  if (listener_ >= 0) ::close(listener_);
  for (int fd : stop_) {
    if (fd >= 0) ::close(fd);
  }
  gServer = nullptr;
}

int SimRfc2217Server::Connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

int SimRfc2217Server::Breaks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return breaks_;
}

bool SimRfc2217Server::OnByte(uint8_t byte) {
  if (gServer == nullptr) return true;
  std::lock_guard<std::mutex> lock(gServer->mutex_);
  gServer->SendLocked(telnet::DataByte(byte));  // nobody there: the byte is lost, as on a port
  return true;
}

void SimRfc2217Server::OnModemStatus(uint8_t status) {
  if (gServer == nullptr) return;
  std::lock_guard<std::mutex> lock(gServer->mutex_);
  // Only the upper four bits are line states. From 0x30 to 0xB0 the change is 0x80. status_ is
  // stored even with nobody connected, so the next client is told the current state.
  const uint8_t changed = (status ^ gServer->status_) & 0xF0;
  gServer->status_ = status;
  if (changed != 0) gServer->ReportLocked(status, changed);
}

void SimRfc2217Server::ReportLocked(uint8_t status, uint8_t changed) {
  // State in the upper half, change bits in the lower: status 0xB0 with change 0x80 gives 0xB8.
  // The mask applies to both halves.
  const uint8_t value = static_cast<uint8_t>((status & 0xF0) | (changed >> 4)) & mask_;
  SendLocked(telnet::ComPortCommand(telnet::kServerOffset + telnet::kNotifyModemState,
                                    std::string(1, static_cast<char>(value))));
}

void SimRfc2217Server::SendLocked(const std::string& bytes) {
  // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE could end
  // the process.
  if (client_ >= 0) ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void SimRfc2217Server::Run() {
  for (;;) {
    int client;
    {
      // While this loop runs, only this thread changes client_, so the copy stays valid for the
      // whole pass without the lock.
      std::lock_guard<std::mutex> lock(mutex_);
      client = client_;
    }
    // The listener is polled only while there is no client; a second connection waits in the
    // listen queue until the first one ends.
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {client >= 0 ? client : listener_, POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0) continue;
    if (fds[0].revents != 0) return;
    if (client < 0) {
      int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted < 0) continue;
      int one = 1;
      ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // Parser state and agreed options belong to one connection; a sequence the last client left
      // half sent must not swallow the first bytes of the next. Speed, line format and modem
      // control are not reset.
      parser_.Reset();
      for (bool& agreed : agreed_) agreed = false;
      // Held until the offers and the first report are out, so no device byte can reach the new
      // client ahead of them.
      std::lock_guard<std::mutex> lock(mutex_);
      client_ = accepted;
      ++connections_;
      mask_ = 0xFF;
      std::string offers;
      for (uint8_t option : {telnet::kBinary, telnet::kSuppressGoAhead}) {
        offers += telnet::Negotiation(telnet::kWill, option);
      }
      SendLocked(offers);
      ReportLocked(status_, status_);  // every line that is up counts as changed
      continue;
    }
    uint8_t buffer[512];
    ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    // A closed connection and a receive error end the client alike; the next pass goes back to the
    // listener while the device runs on.
    if (got <= 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      ::close(client_);
      client_ = -1;
      continue;
    }
    for (ssize_t i = 0; i < got; ++i) Receive(buffer[i]);
  }
}

void SimRfc2217Server::Receive(uint8_t byte) {
  telnet::Event event;
  // Feed is true only when a byte completes an event. A sequence split between two recv calls
  // stays in the parser until then.
  if (!parser_.Feed(byte, event)) return;
  switch (event.kind) {
    case telnet::Event::kData:
      device_->Transmit(event.byte);
      break;
    case telnet::Event::kNegotiation:
      Negotiate(event.byte, event.option);
      break;
    case telnet::Event::kSubnegotiation:
      // ComPortCommand takes the command from the first byte and calls substr(1), which would
      // throw on an empty payload.
      if (event.option == telnet::kComPort && !event.payload.empty()) {
        ComPortCommand(event.payload);
      }
      break;
    case telnet::Event::kNone:
      break;
  }
}

// Takes COM-PORT from the client and BINARY and SUPPRESS-GO-AHEAD either way; refuses the
// rest. An option already agreed gets no second answer, so nothing loops.
void SimRfc2217Server::Negotiate(uint8_t verb, uint8_t option) {
  std::string reply;
  const bool known = option == telnet::kComPort || OfferedOption(option);
  if (verb == telnet::kWill || verb == telnet::kDo) {
    // DO asks the server to use an option, WILL says the client will, and only the second is
    // accepted for COM-PORT. A DO for an offered option gets no reply, because Run sent the WILL
    // at connect.
    const bool ours = verb == telnet::kDo ? OfferedOption(option) : known;
    if (!ours) {
      reply = telnet::Negotiation(verb == telnet::kDo ? telnet::kWont : telnet::kDont, option);
    } else if (!agreed_[option] && verb == telnet::kWill) {
      reply = telnet::Negotiation(telnet::kDo, option);
    }
    agreed_[option] = ours;
  }
  if (!reply.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    SendLocked(reply);
  }
}

// Applies the command first and confirms it afterwards under the lock. The device calls run
// without mutex_, since a handler called from within one of them would need it.
void SimRfc2217Server::ComPortCommand(const std::string& payload) {
  const uint8_t command = static_cast<uint8_t>(payload[0]);
  const std::string value = payload.substr(1);
  const uint8_t first = value.empty() ? kQuery : static_cast<uint8_t>(value[0]);
  std::string answer = value;
  switch (command) {
    case telnet::kSetBaudRate:
      if (value.size() >= 4) {
        uint32_t baud = 0;
        // The cast to an unsigned byte keeps values from 0x80 up from spreading their sign over
        // the higher bits. A speed of 0 leaves baud_ alone, and the answer then carries the
        // current speed.
        for (int i = 0; i < 4; ++i) baud = baud << 8 | static_cast<uint8_t>(value[i]);
        if (baud != 0) baud_ = baud;
        ApplyLine();
      }
      answer = BigEndian32(baud_);
      break;
    case telnet::kSetDataSize:
      if (first >= 5 && first <= 8) {
        // The two low bits hold the data bits less five, so 8 becomes 3.
        lineControl_ = static_cast<uint8_t>((lineControl_ & ~0x03) | (first - 5));
        ApplyLine();
      }
      break;
    case telnet::kSetParity: {
      // Indexed by the request's value, 1 to 5, and placed in bits 3 to 5: 3, even parity, gives
      // 0x18. Entry 0 only fills the place of the query, which the range check keeps out.
      static const uint8_t kParityBits[] = {0, 0x00, 0x08, 0x18, 0x28, 0x38};
      if (first >= 1 && first <= 5) {
        lineControl_ = static_cast<uint8_t>((lineControl_ & ~0x38) | kParityBits[first]);
        ApplyLine();
      }
      break;
    }
    case telnet::kSetStopSize:
      if (first >= 1 && first <= 3) {
        // 1 clears the stop bit flag; 2 and 3 both set it, as the line control register has one
        // bit for the longer stop.
        lineControl_ =
            static_cast<uint8_t>(first == 1 ? lineControl_ & ~0x04 : lineControl_ | 0x04);
        ApplyLine();
      }
      break;
    case telnet::kSetControl:
      switch (first) {
        case telnet::kControlBreakOn: {
          // The inner block releases the mutex before SetBreak is called.
          std::lock_guard<std::mutex> lock(mutex_);
          ++breaks_;
        }
          device_->SetBreak(true);
          break;
        case telnet::kControlBreakOff:
          device_->SetBreak(false);
          break;
        case telnet::kControlDtrOn:
        case telnet::kControlDtrOff:
        case telnet::kControlRtsOn:
        case telnet::kControlRtsOff: {
          // Relies on both DTR codes being lower than the RTS codes. The other bits of
          // modemControl_ keep their values.
          const uint8_t line = first <= telnet::kControlDtrOff ? kMcrDtr : kMcrRts;
          const bool on = first == telnet::kControlDtrOn || first == telnet::kControlRtsOn;
          modemControl_ = static_cast<uint8_t>(on ? modemControl_ | line : modemControl_ & ~line);
          device_->SetModemControl(modemControl_);
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  SendLocked(telnet::ComPortCommand(telnet::kServerOffset + command, answer));
  // The confirmation goes out first, then the whole line state under the new mask, with every line
  // that is up marked as changed.
  if (command == telnet::kSetModemStateMask) {
    mask_ = first;
    ReportLocked(status_, status_);
  }
}

void SimRfc2217Server::ApplyLine() {
  // 9600 gives 12. A speed above 115200 gives 0, and 1 gives 115200, more than 16 bits hold; for
  // both the device keeps its previous line setting.
  const uint32_t divisor = baud_ == 0 ? 0 : 115200 / baud_;
  if (divisor >= 1 && divisor <= 65535) {
    device_->SetLine(static_cast<uint16_t>(divisor), lineControl_);
  }
}

// A TNC behind an RFC 2217 server: the UART's operations carried by the Telnet COM-PORT option
// over TCP. The device record holds the socket, the line settings and modem control last asked
// for (sent again after a reconnect), the modem state from the server's notifications, the
// Telnet option states, the notices for the operator, and the reader thread that stands for
// the receive interrupt. `sendMutex_` guards the socket for both threads.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/linux/device_reader.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/tcp_connect.h"
#include "platform/linux/telnet.h"

namespace {

constexpr int kReconnectIntervalMs = 1000;
// Modem state notifications asked for: DCD and CTS, and their change bits.
constexpr uint8_t kModemStateMask = 0x99;
// Until the server tells otherwise: no carrier, clear to send.
constexpr uint8_t kInitialModemState = kMsrCts;

std::string BigEndian32(uint32_t value) {
  return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                     static_cast<char>(value >> 8), static_cast<char>(value)};
}

class Rfc2217Device : public SerialDevice {
 public:
  Rfc2217Device(std::string host, int port)
      : host_(std::move(host)), port_(port), name_(host_ + ":" + std::to_string(port_)) {}
  ~Rfc2217Device() override { Close(); }

  bool Open(std::string& reason) override {
    Close();
    int fd = ConnectTcp(host_, port_, stop_, reason);
    if (fd < 0) return false;
    Attach(fd);
    open_ = true;
    if (handlers_.byte != nullptr) StartThread();
    return true;
  }

  void Close() override {
    StopThread();
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_ = false;
    haveLine_ = false;
    haveModemControl_ = false;
  }

  void SetLine(uint16_t divisor, uint8_t lineControl) override {
    if (divisor == 0) return;
    std::lock_guard<std::mutex> lock(sendMutex_);
    divisor_ = divisor;
    lineControl_ = lineControl;
    haveLine_ = true;
    SendLocked(LineCommands());
  }

  void SetModemControl(uint8_t modemControl) override {
    std::lock_guard<std::mutex> lock(sendMutex_);
    modemControl_ = modemControl;
    haveModemControl_ = true;
    SendLocked(ModemControlCommands());
  }

  uint8_t ModemStatus() override { return modemState_.load(); }

  void SetBreak(bool on) override {
    std::lock_guard<std::mutex> lock(sendMutex_);
    SendLocked(telnet::ComPortCommand(
        telnet::kSetControl, std::string(1, static_cast<char>(on ? telnet::kControlBreakOn
                                                                 : telnet::kControlBreakOff))));
  }

  bool TransmitterReady() override {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (fd_ < 0) return true;
    pollfd fd{fd_, POLLOUT, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLOUT) != 0;
  }

  void Transmit(uint8_t byte) override {
    std::lock_guard<std::mutex> lock(sendMutex_);
    SendLocked(telnet::DataByte(byte));
  }

  void StartReceiving(const ReceiveHandlers& handlers) override {
    StopThread();
    handlers_ = handlers;
    if (open_ && handlers_.byte != nullptr) StartThread();
  }

  std::string TakeNotice() override { return notices_.Take(); }

 private:
  void AddNotice(std::string notice) { notices_.Add(std::move(notice)); }

  // Takes a fresh connection into use: the options, no flow control on the server's port, the
  // modem state mask, and whatever line settings were asked for before.
  void Attach(int fd) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    fd_ = fd;
    parser_.Reset();
    modemState_ = kInitialModemState;
    for (bool& state : weWill_) state = false;
    for (bool& state : weDo_) state = false;
    std::string start;
    for (uint8_t option : {telnet::kComPort, telnet::kBinary, telnet::kSuppressGoAhead}) {
      start += telnet::Negotiation(telnet::kWill, option);
      weWill_[option] = true;
    }
    for (uint8_t option : {telnet::kBinary, telnet::kSuppressGoAhead}) {
      start += telnet::Negotiation(telnet::kDo, option);
      weDo_[option] = true;
    }
    start += telnet::ComPortCommand(telnet::kSetControl,
                                    std::string(1, static_cast<char>(telnet::kControlNoFlow)));
    start += telnet::ComPortCommand(telnet::kSetModemStateMask,
                                    std::string(1, static_cast<char>(kModemStateMask)));
    if (haveLine_) start += LineCommands();
    if (haveModemControl_) start += ModemControlCommands();
    SendLocked(start);
  }

  std::string LineCommands() const {
    uint8_t dataBits = static_cast<uint8_t>(5 + (lineControl_ & 0x03));
    bool twoStop = (lineControl_ & 0x04) != 0;
    uint8_t stop =
        !twoStop ? telnet::kStopOne : (dataBits == 5 ? telnet::kStopOneAndHalf : telnet::kStopTwo);
    uint8_t parity = telnet::kParityNone;
    switch (lineControl_ & 0x38) {
      case 0x08:
        parity = telnet::kParityOdd;
        break;
      case 0x18:
        parity = telnet::kParityEven;
        break;
      case 0x28:
        parity = telnet::kParityMark;
        break;
      case 0x38:
        parity = telnet::kParitySpace;
        break;
      default:
        break;
    }
    return telnet::ComPortCommand(telnet::kSetBaudRate, BigEndian32(115200u / divisor_)) +
           telnet::ComPortCommand(telnet::kSetDataSize,
                                  std::string(1, static_cast<char>(dataBits))) +
           telnet::ComPortCommand(telnet::kSetParity, std::string(1, static_cast<char>(parity))) +
           telnet::ComPortCommand(telnet::kSetStopSize, std::string(1, static_cast<char>(stop)));
  }

  std::string ModemControlCommands() const {
    uint8_t dtr = (modemControl_ & kMcrDtr) != 0 ? telnet::kControlDtrOn : telnet::kControlDtrOff;
    uint8_t rts = (modemControl_ & kMcrRts) != 0 ? telnet::kControlRtsOn : telnet::kControlRtsOff;
    return telnet::ComPortCommand(telnet::kSetControl, std::string(1, static_cast<char>(dtr))) +
           telnet::ComPortCommand(telnet::kSetControl, std::string(1, static_cast<char>(rts)));
  }

  // Sends all of `bytes`; a connection that fails here is left for the reader to find lost.
  void SendLocked(const std::string& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        return;
      }
      done += static_cast<size_t>(sent);
    }
  }

  // The answer to the server's WILL, WONT, DO or DONT, so that no option loops.
  void Negotiate(uint8_t verb, uint8_t option) {
    bool localOption = option == telnet::kComPort || option == telnet::kBinary ||
                       option == telnet::kSuppressGoAhead;
    bool remoteOption = option == telnet::kBinary || option == telnet::kSuppressGoAhead;
    std::string reply;
    switch (verb) {
      case telnet::kDo:
        if (!localOption) {
          reply = telnet::Negotiation(telnet::kWont, option);
        } else if (!weWill_[option]) {
          weWill_[option] = true;
          reply = telnet::Negotiation(telnet::kWill, option);
        }
        break;
      case telnet::kDont:
        if (weWill_[option]) {
          weWill_[option] = false;
          reply = telnet::Negotiation(telnet::kWont, option);
        }
        if (option == telnet::kComPort) {
          AddNotice("RFC 2217 server " + name_ + " refuses serial port control");
        }
        break;
      case telnet::kWill:
        if (!remoteOption) {
          reply = telnet::Negotiation(telnet::kDont, option);
        } else if (!weDo_[option]) {
          weDo_[option] = true;
          reply = telnet::Negotiation(telnet::kDo, option);
        }
        break;
      case telnet::kWont:
        if (weDo_[option]) {
          weDo_[option] = false;
          reply = telnet::Negotiation(telnet::kDont, option);
        }
        break;
      default:
        break;
    }
    if (!reply.empty()) {
      std::lock_guard<std::mutex> lock(sendMutex_);
      SendLocked(reply);
    }
  }

  void Subnegotiation(const telnet::Event& event) {
    if (event.option != telnet::kComPort || event.payload.size() < 2) return;
    uint8_t command = static_cast<uint8_t>(event.payload[0]);
    if (command == telnet::kServerOffset + telnet::kNotifyModemState) {
      modemState_ = static_cast<uint8_t>(event.payload[1]) & 0xF0;
      // The notification arrives in band: it follows exactly the bytes before it.
      DeliverModemStatus(handlers_, modemState_.load());
    }
  }

  void StartThread() {
    reader_ = std::thread([this] { ReadLoop(); });
  }

  void StopThread() {
    if (!reader_.joinable()) return;
    stop_.Raise();
    reader_.join();
    stop_.Clear();
  }

  void ReadLoop() {
    uint8_t received[512];
    uint8_t data[512];
    for (;;) {
      int fd;
      {
        std::lock_guard<std::mutex> lock(sendMutex_);
        fd = fd_;
      }
      if (fd < 0) {
        if (stop_.WaitMs(kReconnectIntervalMs)) return;
        TryReconnect();
        continue;
      }
      WaitResult result = WaitReadable(fd, stop_, -1);
      if (result == WaitResult::kStopped) return;
      if (result == WaitResult::kTimeout) continue;
      ssize_t got = result == WaitResult::kReadable ? ::recv(fd, received, sizeof received, 0) : 0;
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        Lose(got < 0 ? std::strerror(errno) : "connection closed");
        continue;
      }
      // Data goes to the handler in order with the commands around it, so a carrier change
      // is seen after the bytes that came before it.
      size_t dataCount = 0;
      telnet::Event event;
      for (ssize_t i = 0; i < got; ++i) {
        if (!parser_.Feed(received[i], event)) continue;
        if (event.kind == telnet::Event::kData) {
          data[dataCount++] = event.byte;
          continue;
        }
        if (!DeliverBytes(handlers_, data, dataCount, stop_)) return;
        dataCount = 0;
        if (event.kind == telnet::Event::kNegotiation) Negotiate(event.byte, event.option);
        if (event.kind == telnet::Event::kSubnegotiation) Subnegotiation(event);
      }
      if (!DeliverBytes(handlers_, data, dataCount, stop_)) return;
    }
  }

  void Lose(const std::string& why) {
    {
      std::lock_guard<std::mutex> lock(sendMutex_);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      modemState_ = kInitialModemState;
    }
    AddNotice("RFC 2217 server " + name_ + " lost (" + why + ")");
    DeliverModemStatus(handlers_, kInitialModemState);  // no carrier while away
  }

  void TryReconnect() {
    std::string reason;
    int fd = ConnectTcp(host_, port_, stop_, reason);
    if (fd < 0) return;
    Attach(fd);
    AddNotice("RFC 2217 server " + name_ + " is back");
    WakeMainThread();
  }

  const std::string host_;
  const int port_;
  const std::string name_;

  std::mutex sendMutex_;
  int fd_ = -1;
  std::atomic<bool> open_{false};
  uint16_t divisor_ = 12;
  uint8_t lineControl_ = 0x03;
  bool haveLine_ = false;
  uint8_t modemControl_ = 0;
  bool haveModemControl_ = false;
  std::atomic<uint8_t> modemState_{kInitialModemState};
  bool weWill_[256] = {};
  bool weDo_[256] = {};
  telnet::Parser parser_;

  NoticeQueue notices_;

  ReceiveHandlers handlers_;
  StopSignal stop_;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeRfc2217Device(const std::string& host, int port) {
  return std::make_unique<Rfc2217Device>(host, port);
}

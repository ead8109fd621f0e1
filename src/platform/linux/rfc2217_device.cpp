// A TNC behind an RFC 2217 server: the UART's operations carried by the Telnet COM-PORT option
// over TCP. The device record holds the socket, the line settings and modem control last asked
// for (sent again after a reconnect), the modem state from the server's notifications, the
// Telnet option states, whether the server refused serial port control, what arrived while a
// connection was being opened, the notices for the operator, and the reader thread that
// stands for the receive interrupt. `sendMutex_` guards the socket and the refusal for both
// threads.
//
// A connection is taken into use only once the server has reported the modem lines (or
// refused serial port control, or a few seconds passed): the first carrier the program reads
// is the TNC's, not a guess.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/device_reader.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/tcp_connect.h"
#include "platform/linux/telnet.h"

namespace {

constexpr int kReconnectIntervalMs = 1000;
// How long a new connection waits for the server's first report of the modem lines.
constexpr int kFirstReportWaitMs = 3000;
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
    AwaitFirstReport(fd);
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
    SendComPortLocked(LineCommands());
  }

  void SetModemControl(uint8_t modemControl) override {
    std::lock_guard<std::mutex> lock(sendMutex_);
    modemControl_ = modemControl;
    haveModemControl_ = true;
    SendComPortLocked(ModemControlCommands());
  }

  uint8_t ModemStatus() override { return modemState_.load(); }

  void SetBreak(bool on) override {
    std::lock_guard<std::mutex> lock(sendMutex_);
    SendComPortLocked(telnet::ComPortCommand(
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
    comPortRefused_ = false;
    telnetSeen_ = false;
    modemStateReported_ = false;
    std::string start = options_.Start();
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

  // A serial port command goes only to a server that has not refused serial port control: to a
  // plain Telnet server it means nothing, and it might answer every one.
  void SendComPortLocked(const std::string& bytes) {
    if (!comPortRefused_) SendLocked(bytes);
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
  // The answer to the server's WILL, WONT, DO or DONT; a DONT COM-PORT is a refusal of serial
  // port control, said once, and a DO COM-PORT takes it back.
  void Negotiate(uint8_t verb, uint8_t option) {
    if (option == telnet::kComPort && verb == telnet::kDo) SetComPortRefused(false);
    if (option == telnet::kComPort && verb == telnet::kDont && SetComPortRefused(true)) {
      AddNotice("RFC 2217 server " + name_ +
                " refuses serial port control: no line settings, break or carrier detect");
    }
    std::string reply = options_.Answer(verb, option);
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
      modemStateReported_ = true;
      // The notification arrives in band: it follows exactly the bytes before it.
      if (opening_) {
        early_.push_back({true, modemState_.load()});
      } else {
        DeliverModemStatus(handlers_, modemState_.load());
      }
    }
  }

  // True when the refusal changed.
  bool SetComPortRefused(bool refused) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (comPortRefused_ == refused) return false;
    comPortRefused_ = refused;
    return true;
  }

  bool ComPortRefused() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    return comPortRefused_;
  }

  // Reads the server's answers on a new connection until it has reported the modem lines or
  // refused serial port control, at most kFirstReportWaitMs; bytes and reports that come
  // meanwhile are kept, in order, for the receive handlers. A server that says nothing of the
  // kind is named once in the terminal area.
  void AwaitFirstReport(int fd) {
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstReportWaitMs);
    opening_ = true;
    uint8_t received[512];
    while (!modemStateReported_ && !ComPortRefused()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            giveUp - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || WaitReadable(fd, stop_, static_cast<int>(left)) != WaitResult::kReadable) {
        break;
      }
      ssize_t got = ::recv(fd, received, sizeof received, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the reader finds the connection lost
      if (!Process(received, static_cast<size_t>(got))) break;
    }
    opening_ = false;
    if (modemStateReported_ || ComPortRefused() || stop_.Raised()) return;
    if (!telnetSeen_ && !rawNoticed_) {
      rawNoticed_ = true;
      AddNotice(name_ + " is a raw TCP port, not RFC 2217: the Telnet bytes reach the TNC");
    } else if (telnetSeen_ && !silenceNoticed_) {
      silenceNoticed_ = true;
      AddNotice("RFC 2217 server " + name_ + " does not report the modem lines: no carrier");
    }
  }

  // Hands over what the connection kept while it was being opened.
  [[nodiscard]] bool DeliverEarly() {
    std::vector<uint8_t> bytes;
    for (const EarlyItem& item : early_) {
      if (!item.isModemStatus) {
        bytes.push_back(item.value);
        continue;
      }
      if (!DeliverBytes(handlers_, bytes.data(), bytes.size(), stop_)) return false;
      bytes.clear();
      DeliverModemStatus(handlers_, item.value);
    }
    early_.clear();
    return DeliverBytes(handlers_, bytes.data(), bytes.size(), stop_);
  }

  // Splits received bytes into data and Telnet commands, in order. Data goes to the handlers
  // in order with the commands around it, so a carrier change is seen after the bytes that
  // came before it; while a connection is being opened it is kept instead. False when the
  // device is closing.
  [[nodiscard]] bool Process(const uint8_t* received, size_t count) {
    uint8_t data[512];
    size_t dataCount = 0;
    telnet::Event event;
    for (size_t i = 0; i < count; ++i) {
      if (!parser_.Feed(received[i], event)) continue;
      if (event.kind == telnet::Event::kData) {
        if (opening_) {
          early_.push_back({false, event.byte});
        } else {
          data[dataCount++] = event.byte;
        }
        continue;
      }
      telnetSeen_ = true;
      if (!DeliverBytes(handlers_, data, dataCount, stop_)) return false;
      dataCount = 0;
      if (event.kind == telnet::Event::kNegotiation) Negotiate(event.byte, event.option);
      if (event.kind == telnet::Event::kSubnegotiation) Subnegotiation(event);
    }
    return DeliverBytes(handlers_, data, dataCount, stop_);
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
    if (!DeliverEarly()) return;
    uint8_t received[512];
    for (;;) {
      int fd;
      {
        std::lock_guard<std::mutex> lock(sendMutex_);
        fd = fd_;
      }
      if (fd < 0) {
        if (stop_.WaitMs(kReconnectIntervalMs)) return;
        if (!TryReconnect()) return;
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
      if (!Process(received, static_cast<size_t>(got))) return;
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

  // False when the device is closing.
  [[nodiscard]] bool TryReconnect() {
    std::string reason;
    int fd = ConnectTcp(host_, port_, stop_, reason);
    if (fd < 0) return true;
    Attach(fd);
    AwaitFirstReport(fd);
    AddNotice("RFC 2217 server " + name_ + " is back");
    WakeMainThread();
    return DeliverEarly();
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
  bool comPortRefused_ = false;  // under sendMutex_
  telnet::Options options_;
  telnet::Parser parser_;

  // The thread that reads the connection (Open's, then the reader's) only.
  bool telnetSeen_ = false;          // the server sent a Telnet command on this connection
  bool modemStateReported_ = false;  // and reported the modem lines
  bool opening_ = false;             // what arrives is kept in early_
  struct EarlyItem {
    bool isModemStatus;
    uint8_t value;
  };
  std::vector<EarlyItem> early_;
  bool rawNoticed_ = false;  // each said once for the device
  bool silenceNoticed_ = false;

  NoticeQueue notices_;

  ReceiveHandlers handlers_;
  StopSignal stop_;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeRfc2217Device(const std::string& host, int port) {
  return std::make_unique<Rfc2217Device>(host, port);
}

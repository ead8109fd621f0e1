// The device record holds the TNC (the softtnc interpreter), its AGW link, the connection to
// Dire Wolf, and the queue of what the TNC says towards the station (bytes and carrier
// changes, in order). The main thread types at the TNC (Transmit, SetBreak); one worker thread
// reads Dire Wolf, runs the link's timers and hands the queue to the receive handler the way
// the UART's interrupt would, raising or dropping the carrier only after the bytes before it.
// `mutex_` guards the TNC, the link, the socket and the queue; the handler is called without it.
#include "softtnc/agw_device.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/linux/device_reader.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/tcp_connect.h"
#include "softtnc/agw_client.h"
#include "softtnc/soft_tnc.h"

namespace {

constexpr int kReconnectIntervalMs = 1000;
// Data the TNC holds for the radio beyond this holds the station's sending (CTS and the
// transmitter), as a hardware TNC's full buffer would.
constexpr size_t kBacklogMark = 2048;
constexpr size_t kDeliveryChunk = 512;

enum class OutKind : uint8_t { kBytes, kCarrierUp, kCarrierDown };
struct OutItem {
  OutKind kind = OutKind::kBytes;
  std::string bytes;
};

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

class AgwDevice : public SerialDevice,
                  public TncStationSide,
                  public TncRadio,
                  public AgwLinkEvents {
 public:
  AgwDevice(std::string host, int port, const std::string& myCall)
      : host_(std::move(host)),
        port_(port),
        name_("Dire Wolf at " + host_ + ":" + std::to_string(port_)),
        client_(*this, [this](const std::string& bytes) { WriteLocked(bytes); }) {
    SoftTncOptions options;
    options.callsign = myCall.empty() ? "NOCALL" : myCall;
    // No flow control is needed on a line inside the program, and with XFLOW on the 0x11 and
    // 0x13 of binary FTL0 data would be taken out of it.
    options.softwareFlow = false;
    tnc_.station = this;
    tnc_.radio = this;
    ResetSoftTnc(tnc_, options);
  }
  ~AgwDevice() override { Close(); }

  bool Open(std::string& reason) override {
    Close();
    const int fd = ConnectTcp(host_, port_, stop_, reason);
    if (fd < 0) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fd_ = fd;
    }
    open_ = true;
    if (handlers_.byte != nullptr) StartThread();
    return true;
  }

  void Close() override {
    StopThread();
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_ = false;
  }

  // The line settings and DTR/RTS mean nothing to a TNC in the program: a byte the receive
  // ring cannot take is offered again, never lost.
  void SetLine(uint16_t, uint8_t) override {}
  void SetModemControl(uint8_t) override {}

  uint8_t ModemStatus() override {
    uint8_t status = kMsrDsr;
    if (!held_.load()) status |= kMsrCts;
    if (carrier_.load()) status |= kMsrDcd;
    return status;
  }

  void SetBreak(bool on) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (on) {
        breakOn_ = true;
      } else if (breakOn_) {
        breakOn_ = false;
        SoftTncBreakEnded(tnc_);
      }
    }
    wake_.Raise();
  }

  bool TransmitterReady() override { return !held_.load(); }

  void Transmit(uint8_t byte) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!breakOn_) {
        client_.SetNow(NowMs());
        SoftTncByte(tnc_, byte);
        UpdateHoldLocked();
      }
    }
    wake_.Raise();
  }

  void StartReceiving(const ReceiveHandlers& handlers) override {
    StopThread();
    handlers_ = handlers;
    if (open_ && handlers_.byte != nullptr) StartThread();
  }

  std::string TakeNotice() override { return notices_.Take(); }

  // The TNC's station side (called with the lock held).
  void ToStation(const std::string& bytes, bool) override {
    if (!out_.empty() && out_.back().kind == OutKind::kBytes) {
      out_.back().bytes += bytes;
    } else {
      out_.push_back({OutKind::kBytes, bytes});
    }
  }
  void RaiseCarrier() override { out_.push_back({OutKind::kCarrierUp, {}}); }
  void DropCarrier() override {
    std::erase_if(out_, [](const OutItem& item) { return item.kind == OutKind::kCarrierUp; });
    out_.push_back({OutKind::kCarrierDown, {}});
  }
  void StationFlow(bool xoff) override { stationXoff_ = xoff; }

  // The TNC's radio (called with the lock held).
  void Connect(const std::string& callsign, const std::vector<std::string>& via) override {
    if (fd_ < 0) {
      SoftTncConnectFailed(tnc_, "*** " + name_ + " is not answering");
      return;
    }
    client_.SetFrameBytes(static_cast<size_t>(std::atoi(SoftTncSetting(tnc_, "PACLEN").c_str())));
    client_.Connect(SoftTncSetting(tnc_, "MYCALL"), callsign, via);
  }
  void Send(const std::string& bytes) override { client_.Send(bytes); }
  void Disconnect() override { client_.Disconnect(); }

  // What the link reports (called with the lock held).
  void AgwConnected() override { SoftTncConnected(tnc_); }
  void AgwConnectFailed(const std::string& reason) override { SoftTncConnectFailed(tnc_, reason); }
  void AgwData(const std::string& bytes) override { SoftTncLinkData(tnc_, bytes); }
  void AgwDisconnected(bool lost) override {
    SoftTncLinkDown(tnc_, lost);
    if (lost) SoftTncLostNotice(tnc_);
  }

 private:
  void WriteLocked(const std::string& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        return;  // the reader finds the connection lost
      }
      done += static_cast<size_t>(sent);
    }
  }

  void UpdateHoldLocked() { held_ = client_.Backlog() >= kBacklogMark; }

  void StartThread() {
    worker_ = std::thread([this] { Run(); });
  }

  void StopThread() {
    if (!worker_.joinable()) return;
    stop_.Raise();
    worker_.join();
    stop_.Clear();
  }

  void Run() {
    char received[4096];
    for (;;) {
      if (!DeliverOutput()) return;
      int fd;
      int timeoutMs;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fd = fd_;
        const uint64_t next = client_.NextDueMs();
        const uint64_t now = NowMs();
        timeoutMs = next == UINT64_MAX ? 1000 : next <= now ? 0 : static_cast<int>(next - now);
        if (timeoutMs > 1000) timeoutMs = 1000;
      }
      if (fd < 0) {
        if (stop_.WaitMs(kReconnectIntervalMs)) return;
        TryReconnect();
        continue;
      }
      pollfd fds[3] = {{stop_.Fd(), POLLIN, 0}, {wake_.Fd(), POLLIN, 0}, {fd, POLLIN, 0}};
      if (::poll(fds, 3, timeoutMs) < 0 && errno != EINTR) return;
      if ((fds[0].revents & POLLIN) != 0) return;
      if ((fds[1].revents & POLLIN) != 0) wake_.Clear();
      if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = ::recv(fd, received, sizeof received, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
          Lose(got < 0 ? std::strerror(errno) : "connection closed");
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        client_.SetNow(NowMs());
        if (!client_.Received(std::string(received, static_cast<size_t>(got)))) {
          LoseLocked("its frames make no sense");
          continue;
        }
      }
      std::lock_guard<std::mutex> lock(mutex_);
      client_.SetNow(NowMs());
      client_.Tick();
      UpdateHoldLocked();
    }
  }

  // Hands the queue to the receive handler; false when the device is closing.
  bool DeliverOutput() {
    for (;;) {
      OutItem item;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (out_.empty() || stationXoff_) return true;
        OutItem& front = out_.front();
        if (front.kind == OutKind::kBytes && front.bytes.size() > kDeliveryChunk) {
          item.bytes = front.bytes.substr(0, kDeliveryChunk);
          front.bytes.erase(0, kDeliveryChunk);
        } else {
          item = std::move(front);
          out_.pop_front();
        }
      }
      switch (item.kind) {
        case OutKind::kBytes:
          if (!DeliverBytes(handlers_, reinterpret_cast<const uint8_t*>(item.bytes.data()),
                            item.bytes.size(), stop_)) {
            return false;
          }
          break;
        case OutKind::kCarrierUp: {
          carrier_ = true;
          std::lock_guard<std::mutex> lock(mutex_);
          (void)SoftTncCarrierRaised(tnc_);
          DeliverModemStatus(handlers_, ModemStatus());
          break;
        }
        case OutKind::kCarrierDown:
          carrier_ = false;
          DeliverModemStatus(handlers_, ModemStatus());
          break;
      }
    }
  }

  void Lose(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    LoseLocked(why);
  }

  void LoseLocked(const std::string& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    client_.ConnectionLost();
    UpdateHoldLocked();
    notices_.Add(name_ + " lost (" + why + ")");
    WakeMainThread();
  }

  void TryReconnect() {
    std::string reason;
    const int fd = ConnectTcp(host_, port_, stop_, reason);
    if (fd < 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fd_ = fd;
    }
    notices_.Add(name_ + " is back");
    WakeMainThread();
  }

  const std::string host_;
  const int port_;
  const std::string name_;

  std::mutex mutex_;
  SoftTnc tnc_;
  AgwClient client_;
  int fd_ = -1;
  bool breakOn_ = false;
  bool stationXoff_ = false;
  std::deque<OutItem> out_;

  std::atomic<bool> open_{false};
  std::atomic<bool> carrier_{false};
  std::atomic<bool> held_{false};
  NoticeQueue notices_;
  ReceiveHandlers handlers_;
  StopSignal stop_;
  StopSignal wake_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeAgwDevice(const std::string& host, int port,
                                            const std::string& myCall) {
  return std::make_unique<AgwDevice>(host, port, myCall);
}

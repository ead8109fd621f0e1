// A local serial device through termios. The device record holds the open descriptor, the
// line settings and modem control last asked for (applied again when a vanished device comes
// back), the notices waiting for the operator, and the reader thread that stands for the
// receive interrupt. The main thread sets the line and transmits; the reader thread reads,
// watches the modem lines, and closes and reopens the device when it disappears. `mutex_`
// guards the descriptor.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/linux/device_reader.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/tty_speed.h"

namespace {

constexpr int kReopenIntervalMs = 1000;
// How often the reader thread looks at the modem lines while no byte arrives.
constexpr int kModemWatchMs = 20;
// TransmitterReady is true while fewer bytes than this wait in the output queue.
constexpr int kTransmitQueueLimit = 16;
constexpr uint32_t kSpeedTolerancePercent = 3;

// What SetLine asks of the line, as termios sees it.
struct LineRequest {
  uint32_t speed = 0;
  int dataBits = 8;
  bool twoStopBits = false;
  char parity = 'N';  // N, O, E, M, S
};

LineRequest DecodeLine(uint16_t divisor, uint8_t lineControl) {
  LineRequest request;
  request.speed = 115200 / divisor;
  request.dataBits = 5 + (lineControl & 0x03);
  request.twoStopBits = (lineControl & 0x04) != 0;
  switch (lineControl & 0x38) {
    case 0x08:
      request.parity = 'O';
      break;
    case 0x18:
      request.parity = 'E';
      break;
    case 0x28:
      request.parity = 'M';
      break;
    case 0x38:
      request.parity = 'S';
      break;
    default:
      request.parity = 'N';
      break;
  }
  return request;
}

tcflag_t SizeFlag(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

int DataBitsOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5:
      return 5;
    case CS6:
      return 6;
    case CS7:
      return 7;
    default:
      return 8;
  }
}

char ParityOf(tcflag_t cflag) {
  if ((cflag & PARENB) == 0) return 'N';
  bool odd = (cflag & PARODD) != 0;
  if ((cflag & CMSPAR) != 0) return odd ? 'M' : 'S';
  return odd ? 'O' : 'E';
}

const char* ParityName(char parity) {
  switch (parity) {
    case 'O':
      return "odd parity";
    case 'E':
      return "even parity";
    case 'M':
      return "mark parity";
    case 'S':
      return "space parity";
    default:
      return "no parity";
  }
}

// The parts of `line` that differ from `other`, for the operator.
std::string Differences(const LineRequest& line, const LineRequest& other) {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (line.speed != other.speed) add(std::to_string(line.speed) + " bit/s");
  if (line.dataBits != other.dataBits) add(std::to_string(line.dataBits) + " data bits");
  if (line.parity != other.parity) add(ParityName(line.parity));
  if (line.twoStopBits != other.twoStopBits) add(line.twoStopBits ? "2 stop bits" : "1 stop bit");
  return text;
}

bool ReadModemLines(int fd, int& lines) {
  return ::ioctl(fd, TIOCMGET, &lines) == 0;
}

// The modem status register's view of the TIOCM lines.
uint8_t StatusOf(int lines) {
  uint8_t status = 0;
  if ((lines & TIOCM_CTS) != 0) status |= kMsrCts;
  if ((lines & TIOCM_DSR) != 0) status |= kMsrDsr;
  if ((lines & TIOCM_RNG) != 0) status |= 0x40;
  if ((lines & TIOCM_CAR) != 0) status |= kMsrDcd;
  return status;
}

// A vanished device, or one without modem lines (a pseudo-terminal), has no carrier; CTS
// reads present so that nothing waits for it.
constexpr uint8_t kNoModemLines = kMsrCts;

class TtyDevice : public SerialDevice {
 public:
  TtyDevice(std::string path, ModemLinesReader readLines)
      : path_(std::move(path)), readLines_(readLines != nullptr ? readLines : ReadModemLines) {}
  ~TtyDevice() override { Close(); }

  bool Open(std::string& reason) override {
    Close();
    int fd = OpenLine(reason);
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
    if (reader_.joinable()) {
      stop_.Raise();
      reader_.join();
      stop_.Clear();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) {
      ::ioctl(fd_, TIOCNXCL);
      ::close(fd_);
    }
    fd_ = -1;
    open_ = false;
    haveLine_ = false;
    haveModemControl_ = false;
    lastRefusal_.clear();
  }

  void SetLine(uint16_t divisor, uint8_t lineControl) override {
    if (divisor == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = DecodeLine(divisor, lineControl);
    haveLine_ = true;
    if (fd_ >= 0) ApplyLine(fd_);
  }

  void SetModemControl(uint8_t modemControl) override {
    std::lock_guard<std::mutex> lock(mutex_);
    modemControl_ = modemControl;
    haveModemControl_ = true;
    if (fd_ >= 0) ApplyModemControl(fd_);
  }

  uint8_t ModemStatus() override {
    std::lock_guard<std::mutex> lock(mutex_);
    int lines = 0;
    if (fd_ < 0 || !readLines_(fd_, lines)) return kNoModemLines;
    return StatusOf(lines);
  }

  void SetBreak(bool on) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
  }

  bool TransmitterReady() override {
    std::lock_guard<std::mutex> lock(mutex_);
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &queued) != 0) return true;
    return queued < kTransmitQueueLimit;
  }

  void Transmit(uint8_t byte) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) return;  // the device is gone: the byte is lost with it
    while (::write(fd_, &byte, 1) < 0 && errno == EINTR) {
    }
  }

  void StartReceiving(const ReceiveHandlers& handlers) override {
    if (reader_.joinable()) {
      stop_.Raise();
      reader_.join();
      stop_.Clear();
    }
    handlers_ = handlers;
    if (open_ && handlers_.byte != nullptr) StartThread();
  }

  std::string TakeNotice() override { return notices_.Take(); }

 private:
  void AddNotice(std::string notice) { notices_.Add(std::move(notice)); }

  // Opens the path as a terminal line for this program alone, raw and without the kernel's
  // flow control; -1 with the reason when it cannot.
  int OpenLine(std::string& reason) {
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      reason = std::strerror(errno);
      return -1;
    }
    termios settings;
    if (!::isatty(fd) || ::tcgetattr(fd, &settings) != 0) {
      reason = "Not a terminal line";
      ::close(fd);
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      reason = errno == EWOULDBLOCK ? "In use by another program" : std::strerror(errno);
      ::close(fd);
      return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Puts the requested line settings on `fd` and reports, once, what the device refused.
  void ApplyLine(int fd) {
    termios settings;
    if (::tcgetattr(fd, &settings) != 0) return;
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    settings.c_cflag |= SizeFlag(line_.dataBits);
    if (line_.twoStopBits) settings.c_cflag |= CSTOPB;
    if (line_.parity != 'N') settings.c_cflag |= PARENB;
    if (line_.parity == 'O' || line_.parity == 'M') settings.c_cflag |= PARODD;
    if (line_.parity == 'M' || line_.parity == 'S') settings.c_cflag |= CMSPAR;
    ::tcsetattr(fd, TCSANOW, &settings);
    bool speedSet = SetTtySpeed(fd, line_.speed);

    LineRequest got = line_;
    if (::tcgetattr(fd, &settings) == 0) {
      got.dataBits = DataBitsOf(settings.c_cflag);
      got.twoStopBits = (settings.c_cflag & CSTOPB) != 0;
      got.parity = ParityOf(settings.c_cflag);
    }
    uint32_t speed = TtySpeed(fd);
    if (speed != 0) {
      // A device that runs within a few percent of the asked speed runs at it.
      uint32_t difference = speed > line_.speed ? speed - line_.speed : line_.speed - speed;
      if (difference * 100 > line_.speed * kSpeedTolerancePercent) got.speed = speed;
    } else if (!speedSet) {
      got.speed = 0;
    }

    std::string refused = Differences(line_, got);
    if (!refused.empty()) {
      refused =
          "Serial device " + path_ + " refuses " + refused + "; using " + Differences(got, line_);
    }
    if (!refused.empty() && refused != lastRefusal_) AddNotice(refused);
    lastRefusal_ = refused;
  }

  void ApplyModemControl(int fd) {
    int set = 0, clear = 0;
    ((modemControl_ & kMcrDtr) != 0 ? set : clear) |= TIOCM_DTR;
    ((modemControl_ & kMcrRts) != 0 ? set : clear) |= TIOCM_RTS;
    if (set != 0) ::ioctl(fd, TIOCMBIS, &set);
    if (clear != 0) ::ioctl(fd, TIOCMBIC, &clear);
  }

  void StartThread() {
    reportedModemLines_ = -1;
    reader_ = std::thread([this] { ReadLoop(); });
  }

  void ReadLoop() {
    for (;;) {
      int fd;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fd = fd_;
      }
      if (fd < 0) {
        if (stop_.WaitMs(kReopenIntervalMs)) return;
        TryReopen();
        continue;
      }
      WaitResult result = WaitReadable(fd, stop_, modemLinesWatched_ ? kModemWatchMs : -1);
      if (result == WaitResult::kStopped) return;
      if (result == WaitResult::kHangUp) {
        Lose("hung up");
        continue;
      }
      if (result == WaitResult::kReadable && !ReadAndDeliver(fd, sizeof buffer_)) continue;
      if (!WatchModemLines(fd)) return;
    }
  }

  // Reads at most `limit` bytes that are there and hands them over. False when the device
  // was lost or is closing (then the loop finds out which).
  bool ReadAndDeliver(int fd, size_t limit) {
    ssize_t got = ::read(fd, buffer_, std::min(limit, sizeof buffer_));
    if (got > 0) return DeliverBytes(handlers_, buffer_, static_cast<size_t>(got), stop_);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    Lose(got < 0 ? std::strerror(errno) : "hung up");
    return false;
  }

  // A change of the lines goes to the driver after every byte the kernel had received when the
  // change was seen: those bytes are read and handed over first. (The kernel keeps no order
  // between the two, so this is as close as a tty allows.) The main loop sleeps while nothing
  // happens; the change wakes it, as a received byte does. False when closing.
  bool WatchModemLines(int fd) {
    int lines = 0;
    if (!readLines_(fd, lines)) {
      modemLinesWatched_ = false;  // no modem lines (a pseudo-terminal): nothing can change
      return true;
    }
    int watched = lines & (TIOCM_CAR | TIOCM_CTS | TIOCM_DSR | TIOCM_RNG);
    if (watched == reportedModemLines_) return true;
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0) waiting = 0;
    while (waiting > 0) {
      int before = waiting;
      if (!ReadAndDeliver(fd, static_cast<size_t>(waiting))) return !stop_.Raised();
      if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting >= before) break;
    }
    reportedModemLines_ = watched;
    DeliverModemStatus(handlers_, StatusOf(watched));
    return true;
  }

  void Lose(const std::string& why) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
    AddNotice("Serial device " + path_ + " lost (" + why + ")");
    // No carrier while it is away, after the bytes it gave; its lines count afresh when back.
    if (reportedModemLines_ != -1 && StatusOf(reportedModemLines_) != kNoModemLines) {
      DeliverModemStatus(handlers_, kNoModemLines);
    }
    reportedModemLines_ = -1;
    WakeMainThread();
  }

  void TryReopen() {
    std::string reason;
    int fd = OpenLine(reason);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    if (haveLine_) ApplyLine(fd_);
    if (haveModemControl_) ApplyModemControl(fd_);
    AddNotice("Serial device " + path_ + " is back");
    WakeMainThread();
  }

  const std::string path_;
  std::mutex mutex_;
  int fd_ = -1;
  std::atomic<bool> open_{false};
  LineRequest line_;
  bool haveLine_ = false;
  uint8_t modemControl_ = 0;
  bool haveModemControl_ = false;
  std::string lastRefusal_;
  const ModemLinesReader readLines_;
  // Reader thread only: the lines last handed to the driver (-1: none yet), whether the device
  // has modem lines at all, and the read buffer.
  int reportedModemLines_ = -1;
  bool modemLinesWatched_ = true;
  uint8_t buffer_[256];

  NoticeQueue notices_;

  ReceiveHandlers handlers_;
  StopSignal stop_;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeTtyDevice(const std::string& path, ModemLinesReader readLines) {
  return std::make_unique<TtyDevice>(path, readLines);
}

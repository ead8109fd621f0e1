/*
 * Plays the server end of a connection on a loopback TCP port, one client at a time. A thread
 * started by the constructor accepts and receives in Run and passes each byte to Receive, a state
 * machine that fills the records and answers through SendLocked. The test's own thread sends and
 * reads the records through the public methods meanwhile, so one mutex guards the client socket,
 * the parser state and the records. The destructor wakes the thread through a pipe and joins it
 * before closing the descriptors.
 */
#include "rfc2217_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t COM_PORT = 44;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
}  // namespace

Rfc2217TestServer::Rfc2217TestServer(Kind kind, std::string greeting)
    : kind_(kind), greeting_(std::move(greeting)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname reads back the one it chose.
  address.sin_port = 0;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 4);
  socklen_t size = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
  // Started last, because Run uses the listener and the pipe at once.
  thread_ = std::thread([this] { Run(); });
}

Rfc2217TestServer::~Rfc2217TestServer() {
  char byte = 1;
  if (write(stop_[1], &byte, 1) != 1) {
  }
  // Run polls these descriptors until it returns, so they are closed only after the join.
  thread_.join();
  if (client_ >= 0) close(client_);
  close(listener_);
  close(stop_[0]);
  close(stop_[1]);
}

void Rfc2217TestServer::Run() {
  for (;;) {
    int client;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      client = client_;
    }
    // The second slot is the listener only while there is no client, so a further connection waits
    // in the backlog until the current one ends.
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {client >= 0 ? client : listener_, POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0) continue;
    if (fds[0].revents != 0) return;
    if (client < 0) {
      int accepted = accept(listener_, nullptr, nullptr);
      std::lock_guard<std::mutex> lock(mutex_);
      client_ = accepted;
      // The previous client may have gone in the middle of a command, and its parser state must
      // not swallow the new client's first bytes.
      state_ = kData;
      ++connections_;
      SendLocked(greeting_);
      continue;
    }
    uint8_t buffer[512];
    // Received without the lock, so the test's calls are not held up. The copied descriptor stays
    // valid because only this thread closes a client while it runs.
    ssize_t got = recv(client, buffer, sizeof buffer, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    if (got <= 0) {
      close(client_);
      client_ = -1;
      continue;
    }
    for (ssize_t i = 0; i < got; ++i) Receive(buffer[i]);
  }
}

// Called with the mutex held.
void Rfc2217TestServer::Receive(uint8_t byte) {
  if (kind_ == Kind::kRawTcp) {
    data_ += static_cast<char>(byte);
    return;
  }
  switch (state_) {
    case kData:
      if (byte == IAC) {
        state_ = kIac;
      } else {
        data_ += static_cast<char>(byte);
      }
      return;
    case kIac:
      if (byte == IAC) {
        data_ += static_cast<char>(IAC);
        state_ = kData;
      } else if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
        verb_ = byte;
        state_ = kOption;
      } else if (byte == SB) {
        sub_.clear();
        state_ = kSub;
      } else {
        // Other commands are two bytes long and leave no record: IAC NOP vanishes from the data.
        state_ = kData;
      }
      return;
    case kOption: {
      negotiations_.push_back({verb_, byte});
      state_ = kData;
      // A serial port server: takes COM-PORT, BINARY and SUPPRESS-GO-AHEAD, refuses the rest;
      // a plain Telnet server does not know COM-PORT.
      bool known = (byte == COM_PORT && kind_ == Kind::kRfc2217) || byte == 0 || byte == 3;
      // Only WILL and DO get an answer; WONT and DONT are just recorded. COM-PORT is accepted in
      // one direction: with kRfc2217, WILL 44 brings DO 44, but DO 44 brings WONT 44.
      if (verb_ == WILL) SendLocked(Bytes({IAC, known ? DO : DONT, byte}));
      if (verb_ == DO) SendLocked(Bytes({IAC, known && byte != COM_PORT ? WILL : WONT, byte}));
      return;
    }
    case kSub:
      if (byte == IAC) {
        state_ = kSubIac;
      } else {
        sub_ += static_cast<char>(byte);
      }
      return;
    case kSubIac:
      if (byte == IAC) {
        sub_ += static_cast<char>(IAC);
        state_ = kSub;
        return;
      }
      state_ = kData;
      // Two bytes are the least that hold the option and a command code; the value after them may
      // be empty. Other subnegotiations are dropped.
      if (byte == SE && sub_.size() >= 2 && static_cast<uint8_t>(sub_[0]) == COM_PORT) {
        uint8_t command = static_cast<uint8_t>(sub_[1]);
        std::string value = sub_.substr(2);
        commands_.push_back({command, value});
        if (kind_ != Kind::kRfc2217) return;  // a plain Telnet server ignores them
        // The confirmation carries the command's code plus 100 and echoes its value, so command 1
        // is answered as 101. An IAC in the value is doubled again, since Receive had undone the
        // doubling.
        std::string answer = Bytes({IAC, SB, COM_PORT, command + 100});
        for (char c : value) {
          answer += c;
          if (static_cast<uint8_t>(c) == IAC) answer += c;
        }
        SendLocked(answer + Bytes({IAC, SE}));
        if (command == 11 && reports_) {
          std::string report = Bytes({IAC, SB, COM_PORT, 107, reportedState_});
          if (reportedState_ == IAC) report += static_cast<char>(IAC);
          SendLocked(report + Bytes({IAC, SE}));
        }
      }
      return;
  }
}

// The caller holds the mutex. With no client the bytes are dropped, and MSG_NOSIGNAL keeps a
// vanished peer from raising SIGPIPE in the test process.
void Rfc2217TestServer::SendLocked(const std::string& bytes) {
  if (client_ >= 0) send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void Rfc2217TestServer::SendData(const std::string& bytes) {
  std::string framed;
  for (char c : bytes) {
    framed += c;
    if (static_cast<uint8_t>(c) == IAC) framed += c;
  }
  // SendRaw takes the mutex itself, so this must not be called with it held.
  SendRaw(framed);
}

void Rfc2217TestServer::SendModemState(uint8_t state) {
  std::string framed = Bytes({IAC, SB, COM_PORT, 107, state});
  if (state == IAC) framed += static_cast<char>(IAC);
  SendRaw(framed + Bytes({IAC, SE}));
}

void Rfc2217TestServer::SetReportedModemState(uint8_t state, bool reports) {
  std::lock_guard<std::mutex> lock(mutex_);
  reportedState_ = state;
  reports_ = reports;
}

void Rfc2217TestServer::SendRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  SendLocked(bytes);
}

void Rfc2217TestServer::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (client_ >= 0) {
    // Only shut down here: Run then sees recv return 0, closes the descriptor and goes back to
    // accepting. Closing it here would pull it from under the thread's poll or recv.
    shutdown(client_, SHUT_RDWR);
  }
}

std::string Rfc2217TestServer::Data() {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}

std::vector<Rfc2217TestServer::Command> Rfc2217TestServer::Commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

std::vector<Rfc2217TestServer::Negotiation> Rfc2217TestServer::Negotiations() {
  std::lock_guard<std::mutex> lock(mutex_);
  return negotiations_;
}

int Rfc2217TestServer::Connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

// The connection count and the parser state are kept, so a command half received still completes.
void Rfc2217TestServer::ClearRecords() {
  std::lock_guard<std::mutex> lock(mutex_);
  data_.clear();
  commands_.clear();
  negotiations_.clear();
}

// Calls `done` without the mutex, so the condition may use Data(), Commands() and the other
// locking accessors.
bool Rfc2217TestServer::WaitUntil(const std::function<bool()>& done) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

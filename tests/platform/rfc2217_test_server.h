// A minimal RFC 2217 server on 127.0.0.1 for the network device's tests: it answers the
// client's option negotiation as a serial port server would, confirms each COM-PORT command,
// reports its modem state when the client sets the modem-state mask (as ser2net does),
// records everything it receives, and sends data and modem-state notifications on request.
// It can also play a plain Telnet server, which refuses COM-PORT, and a raw TCP port, which
// speaks no Telnet at all.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Rfc2217TestServer {
 public:
  enum class Kind { kRfc2217, kPlainTelnet, kRawTcp };
  // `greeting` goes to each client as soon as it connects, as data (a TNC's prompt).
  explicit Rfc2217TestServer(Kind kind = Kind::kRfc2217, std::string greeting = "");
  ~Rfc2217TestServer();

  int Port() const { return port_; }

  struct Command {
    uint8_t command;
    std::string value;
    bool operator==(const Command&) const = default;
  };
  struct Negotiation {
    uint8_t verb;
    uint8_t option;
    bool operator==(const Negotiation&) const = default;
  };

  // What the client sent, IAC doubling undone.
  std::string Data();
  std::vector<Command> Commands();
  std::vector<Negotiation> Negotiations();
  int Connections();
  void ClearRecords();

  // Sends serial data to the client, IAC doubled.
  void SendData(const std::string& bytes);
  void SendModemState(uint8_t state);
  // The state reported when the client sets its mask (from then on); DSR and CTS at first.
  // Without a report the client waits for one.
  void SetReportedModemState(uint8_t state, bool reports = true);
  void SendRaw(const std::string& bytes);
  // Closes the client's connection; the next one is accepted.
  void Drop();

  // Waits until `done` holds (a guard of some seconds); false when it never did.
  bool WaitUntil(const std::function<bool()>& done);

 private:
  void Run();
  void Receive(uint8_t byte);
  void SendLocked(const std::string& bytes);

  const Kind kind_;
  const std::string greeting_;
  uint8_t reportedState_ = 0x30;
  bool reports_ = true;
  int listener_ = -1;
  int port_ = 0;
  int client_ = -1;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::string data_;
  std::vector<Command> commands_;
  std::vector<Negotiation> negotiations_;
  int connections_ = 0;
  // Telnet receive state.
  enum { kData, kIac, kOption, kSub, kSubIac } state_ = kData;
  uint8_t verb_ = 0;
  std::string sub_;
  std::thread thread_;
};

// A minimal RFC 2217 server on 127.0.0.1 for the network device's tests: it answers the
// client's option negotiation as a serial port server would, confirms each COM-PORT command,
// records everything it receives, and sends data and modem-state notifications on request.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Rfc2217TestServer {
 public:
  Rfc2217TestServer();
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
  void SendRaw(const std::string& bytes);
  // Closes the client's connection; the next one is accepted.
  void Drop();

  // Waits until `done` holds (a guard of some seconds); false when it never did.
  bool WaitUntil(const std::function<bool()>& done);

 private:
  void Run();
  void Receive(uint8_t byte);
  void SendLocked(const std::string& bytes);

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

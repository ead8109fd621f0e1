// The simulated TNC and satellite (the real-time SIM device) served on 127.0.0.1 as an RFC 2217
// server, one client at a time, for tests and measurements with real network serial servers
// (ser2net relays to it) and with the program's own RFC 2217 device. The world lives as long
// as the server, across connections.
//
// Towards the client it behaves as a serial port server does: it answers the option
// negotiation, confirms every COM-PORT command and applies it to the device (speed, data
// bits, parity, stop bits, DTR, RTS, break), passes data both ways with IAC doubled, and
// reports the modem lines in band, in their place among the bytes, with the delta bits of the
// lines that changed (relays pass a report on only when a delta bit is set): at connect, when
// the mask is set, and at every change.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/telnet.h"
#include "platform/serial_device.h"
#include "sim/sim_config.h"

class SimRfc2217Server {
 public:
  // Listens on `port` (0: any free one). One server per process: the device's receive
  // handlers reach it through a static pointer.
  explicit SimRfc2217Server(const SimConfig& config, int port = 0);
  ~SimRfc2217Server();
  SimRfc2217Server(const SimRfc2217Server&) = delete;
  SimRfc2217Server& operator=(const SimRfc2217Server&) = delete;

  bool Listening() const { return listener_ >= 0; }
  int Port() const { return port_; }
  int Connections();
  // Breaks the clients asked for (SET-CONTROL break on).
  int Breaks();

 private:
  static bool OnByte(uint8_t byte);
  static void OnModemStatus(uint8_t status);
  void Run();
  void Receive(uint8_t byte);
  void Negotiate(uint8_t verb, uint8_t option);
  void ComPortCommand(const std::string& payload);
  void ApplyLine();
  // The state of the lines with the delta bits of `changed`, if the mask lets a line through.
  void ReportLocked(uint8_t status, uint8_t changed);
  void SendLocked(const std::string& bytes);

  std::unique_ptr<SerialDevice> device_;
  int listener_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  std::thread thread_;

  std::mutex mutex_;  // the client socket and the line record, for both threads
  int client_ = -1;
  uint8_t status_ = 0;   // the lines as last reported
  uint8_t mask_ = 0xFF;  // the client's modem-state mask
  int connections_ = 0;
  int breaks_ = 0;

  // The server thread only.
  telnet::Parser parser_;
  bool agreed_[256] = {};  // options agreed, either way
  uint32_t baud_ = 9600;
  uint8_t lineControl_ = 0x03;
  uint8_t modemControl_ = kMcrDtr | kMcrRts | kMcrOut2;
};

// A serial line to the TNC at the level of the UART: line parameters, modem control and modem
// status lines, break, single bytes out, and a receive handler called once per received byte.
// The driver computes the 8250's register values; each device gives them their meaning.
#pragma once

#include <cstdint>
#include <string>

// Modem control register bits (driver to device).
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut2 = 0x08;
// Modem status register bits (device to driver).
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrDcd = 0x80;
// Line control register bits.
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLcrDivisorLatch = 0x80;

// What a device hands the driver, in the order it happened on the line, on whatever thread the
// device receives on. A modem-line change never overtakes the bytes received before it, nor
// the other way round: the driver keeps each change at its place in the receive stream.
struct ReceiveHandlers {
  // One received byte. False when it cannot be taken now (the receive ring is full): the
  // device keeps it and offers it again later, and hands over nothing that came after it
  // meanwhile, so no byte is ever dropped and no line change moves ahead of it.
  bool (*byte)(uint8_t byte) = nullptr;
  // The modem status lines (kMsrCts, kMsrDsr, kMsrDcd) now read `status`: after every byte
  // handed over before this call, before every byte handed over after it. A report of the
  // state the lines already had is harmless.
  void (*modemStatus)(uint8_t status) = nullptr;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Opens the device as a terminal line. On failure `reason` says why, for the user.
  virtual bool Open(std::string& reason) = 0;
  virtual void Close() = 0;
  // Line parameters as the UART gets them: divisor of 115200 and the line control value
  // (word length, stop bits, parity; bit 6 break). A device that refuses some of them reports
  // it once through `notice` and uses the line as it allows.
  virtual void SetLine(uint16_t divisor, uint8_t lineControl) = 0;
  virtual void SetModemControl(uint8_t modemControl) = 0;
  // The modem status lines as the device knows them now, which may be ahead of received bytes
  // not yet handed over. Right after Open it is the line's real state (a network device waits
  // for its server's report), which the driver takes as the state before the first byte.
  virtual uint8_t ModemStatus() = 0;
  virtual void SetBreak(bool on) = 0;
  // True when the transmitter can take a byte.
  virtual bool TransmitterReady() = 0;
  virtual void Transmit(uint8_t byte) = 0;
  // From here on the device hands over what it receives and every change of the modem status
  // lines, in order (see ReceiveHandlers). Handlers without a byte handler stop it.
  virtual void StartReceiving(const ReceiveHandlers& handlers) = 0;
  // A one-line notice for the operator (a refused line setting, a device that vanished or came
  // back), or empty. Reading it clears it.
  virtual std::string TakeNotice() = 0;
};

// The UART driver of the one serial port to the TNC: line parameters, the receive ring filled
// by the receive handler ("the interrupt"), flow control towards the TNC, paced sending, break,
// the KISS exit and the carrier test. The 8250's register values are computed here and handed
// to the serial device (platform/serial_device.h), which gives them their meaning.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text.h"

constexpr int kReceiveRingSize = 8192;
constexpr int kHighWaterMark = 8176;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kModemControlOn = 0x0B;    // DTR, RTS, OUT2
constexpr uint8_t kModemControlStop = 0x08;  // DTR and RTS off, OUT2 kept
// The wait for the transmitter to take a byte gives up after this long (a network device whose
// peer stopped reading). Flow control is another matter: a byte that CTS or an XOFF holds back
// is never sent (serial/send_hold.h).
constexpr uint32_t kTransmitterWaitLimitMs = 3000;

struct SerialPort {
  struct PortEntry {
    uint16_t address = 0;
    uint8_t irq = 0;
  };
  PortEntry portTable[5];  // entries 1 to 4
  int portNumber = 1;
  bool hardwareFlow = false;
  bool softwareFlow = false;
  // False after the TNC sent XOFF, true after XON. While the carrier is up the received stream
  // is binary FTL0 data, where 0x11 and 0x13 are data: XON/XOFF count only outside it.
  bool peerAllowsSend = true;
  bool receiveEnabled = true;
  // ESC (or the link's end) gave up a held byte: until the TNC releases the line, bytes that
  // it holds back are dropped at once instead of waited for.
  bool sendGivenUp = false;
  bool open = false;
  uint8_t lineControl = 0;
  uint8_t modemControl = 0;
  uint8_t ring[kReceiveRingSize + 1] = {};  // positions 1 to 8192
  int head = 1;
  int tail = 1;
  std::string deviceName;     // for messages
  std::string failureReason;  // why the device could not be opened
};

extern SerialPort gSerialPort;

void ResetSerialPort();

// 115200 / baud rounded to the nearest integer; 0 for a speed of 0.
uint32_t Divisor(uint32_t baudRate);
uint8_t LineControlValue(int dataBits, int stopBits, char parity);

bool PortPresent();
void OpenPort();
void ClosePort();
void ClearPendingConditions();
bool ByteAvailable();
uint8_t ReadByte();
int ReceivedCount();
void WriteByte(uint8_t byte);
void WriteText(const ShortString& text);
void WriteTextEcho(const ShortString& text);
void SendBreak();
void SendKissExit();
// The carrier where the reader stands in the receive stream: a change counts once the bytes
// received before it have been read.
// Also tells the receive handlers which carrier level means "connected" (the sense can change
// while the program runs), for the XON/XOFF rule above.
bool CarrierDetect(bool sense);
// The carrier after every byte received so far, for a loop that sends without reading: it sees
// a link that is going down behind bytes not yet read.
bool CarrierDetectReceived(bool sense);
// What holds the next byte back now: nothing, CTS low (flow "H"), or an XOFF from the TNC
// (flow "S").
enum class SendHold { kNone, kCtsLow, kXoffReceived };
SendHold CurrentSendHold();

// A notice of the device for the operator (a refused setting, a device that vanished or came
// back), or empty.
std::string TakeSerialNotice();

// The receive handlers: "N" stores every byte; "H" and "S" also throttle the TNC at the
// high-water mark and take XON/XOFF. False when the ring is full: the device keeps the byte.
bool ReceiveInterruptPlain(uint8_t byte);
bool ReceiveInterruptFlow(uint8_t byte);
// The modem-line handler: the change is kept at its place after the bytes stored so far.
void ReceiveModemStatus(uint8_t status);

// The receive ring is shared between the receive handlers, which the device calls on its own
// thread (or, on virtual time, from the clock), and the main line's ReadByte. The ring has one
// writer and one reader, each with a running total of its own: the bytes stored and the bytes
// taken. A total moves on only after its side is done with the position (the byte written, or
// read), so the positions between the two totals are the handler's to fill and the others are
// the reader's, and neither side needs a lock for a byte. What else the two sides share (flow
// control, the modem-line changes, the carrier sense) is under the ring's lock, which stands
// for "interrupts disabled": the flow handler stores under it, and ReadByte takes it only
// where it may let a stopped TNC go on (the ring has become empty) or reaches a line change.
// Modem-line changes are kept in the same order as the bytes: each change is queued at the
// number of bytes stored before it, and the reader's view of the lines moves past it once
// ReadByte has taken those bytes, so the carrier never overtakes the text that came before it.
#include "serial/serial_port.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/platform.h"
#include "screen/console.h"
#include "serial/send_hold.h"
#include "serial/serial_device_choice.h"
#include "shell/settings.h"

SerialPort gSerialPort;

namespace {

std::mutex gRingLock;
constexpr uint64_t kNoChange = UINT64_MAX;

// A modem-line change not yet reached by the reader: the lines read `status` once `position`
// bytes have been taken in all.
struct ModemChange {
  uint64_t position;
  uint8_t status;
};
// Under gRingLock. At most one change per position, and positions lie within the bytes in the
// ring (ReadByte moves past a change as it reaches it), so the queue holds at most
// kReceiveRingSize + 1 changes.
std::deque<ModemChange> gModemChanges;
// Bytes stored since the port was opened, written by the handlers alone, and bytes taken,
// written by ReadByte alone; both go back to 0 only while no device delivers (the port opening).
std::atomic<uint64_t> gStoredTotal{0};
std::atomic<uint64_t> gTakenTotal{0};
// The position of the first queued change, or kNoChange: ReadByte's cue to take the lock.
std::atomic<uint64_t> gNextChangeAt{kNoChange};
uint8_t gReaderStatus = 0;    // the lines where the reader stands
uint8_t gReceivedStatus = 0;  // the lines after the last byte received
bool gCarrierSense = true;    // the DCD level of a connection, as CarrierDetect was last asked

// Starts the reader's and the receive side's view of the lines at `status`, the ring empty.
void ResetModemLinesLocked(uint8_t status) {
  gModemChanges.clear();
  gStoredTotal.store(0);
  gTakenTotal.store(0);
  gNextChangeAt.store(kNoChange);
  gReaderStatus = status;
  gReceivedStatus = status;
}

// The reader's view of the lines moves past every change that the bytes taken have reached.
void ReachModemChangesLocked() {
  const uint64_t taken = gTakenTotal.load(std::memory_order_relaxed);
  while (!gModemChanges.empty() && gModemChanges.front().position <= taken) {
    gReaderStatus = gModemChanges.front().status;
    gModemChanges.pop_front();
  }
  gNextChangeAt.store(gModemChanges.empty() ? kNoChange : gModemChanges.front().position);
}

SerialDevice* Device() {
  return gPlatform.serial;
}

void SetModemControl(uint8_t value) {
  gSerialPort.modemControl = value;
  if (Device() != nullptr) Device()->SetModemControl(value);
}

// XON and XOFF of the driver itself go out at once, past every wait.
void SendFlowByte(uint8_t byte) {
  if (Device() != nullptr) Device()->Transmit(byte);
}

// Bytes in the ring. Each side sees its own total exactly and the other's as it was a moment
// ago, so the writer may see more than there are and the reader fewer, never the other way.
uint64_t WaitingBytes() {
  const uint64_t taken = gTakenTotal.load(std::memory_order_acquire);
  return gStoredTotal.load(std::memory_order_acquire) - taken;
}

// With the ring empty the TNC that was told to stop may send again.
void ResumeIfEmptyLocked() {
  if (gSerialPort.receiveEnabled || WaitingBytes() != 0) return;
  if (gSerialPort.softwareFlow) SendFlowByte(kXon);
  if (gSerialPort.hardwareFlow) SetModemControl(kModemControlOn);
  gSerialPort.receiveEnabled = true;
}

// Stores one byte at head, if there is room; the new count of bytes in the ring, or 0 when it
// is full. The byte is written before the total hands its position to the reader.
uint64_t StoreByte(uint8_t byte) {
  const uint64_t stored = gStoredTotal.load(std::memory_order_relaxed);
  const uint64_t waiting = stored - gTakenTotal.load(std::memory_order_acquire);
  if (waiting >= kReceiveRingSize) return 0;
  gSerialPort.ring[gSerialPort.head] = byte;
  gSerialPort.head = gSerialPort.head == kReceiveRingSize ? 1 : gSerialPort.head + 1;
  gStoredTotal.store(stored + 1, std::memory_order_release);
  return waiting + 1;
}

bool DcdIn(uint8_t status, bool sense) {
  bool dcd = (status & kMsrDcd) != 0;
  return sense ? dcd : !dcd;
}

// Waits in 1 ms steps until the transmitter can take a byte, at most kTransmitterWaitLimitMs.
void WaitForTransmitter() {
  for (uint32_t waited = 0; !Device()->TransmitterReady() && waited < kTransmitterWaitLimitMs;
       ++waited) {
    gPlatform.clock->DelayMs(1);
  }
}

// True while the received stream is binary FTL0 data: the carrier of a connection is up after
// the last byte received. Under the lock.
bool ReceivingSessionLocked() {
  return DcdIn(gReceivedStatus, gCarrierSense);
}

}  // namespace

void ResetSerialPort() {
  std::lock_guard<std::mutex> lock(gRingLock);
  gSerialPort = SerialPort{};
  gCarrierSense = true;
  ResetModemLinesLocked(0);
}

uint32_t Divisor(uint32_t baudRate) {
  if (baudRate == 0) return 0;
  return (115200 + baudRate / 2) / baudRate;
}

uint8_t LineControlValue(int dataBits, int stopBits, char parity) {
  uint8_t value = static_cast<uint8_t>((dataBits - 5) & 0x03);
  if (stopBits == 2) value |= 0x04;
  switch (UpperCase(ShortString(1, parity))[0]) {
    case 'O':
      value |= 0x08;
      break;
    case 'E':
      value |= 0x18;
      break;
    case 'M':
      value |= 0x28;
      break;
    case 'S':
      value |= 0x38;
      break;
    default:
      break;
  }
  return value;
}

bool PortPresent() {
  if (gSerialPort.open) return true;
  if (Device() == nullptr) {
    gPlatform.serial = ChooseSerialDevice(gSerialPort.deviceName, gSerialPort.failureReason);
    if (Device() == nullptr) return false;
  }
  std::string reason;
  if (!Device()->Open(reason)) {
    gSerialPort.failureReason = reason;
    return false;
  }
  gSerialPort.open = true;
  return true;
}

void OpenPort() {
  char flow = UpperCase(ShortString(1, gSettings.flowControl))[0];
  if (flow != 'H' && flow != 'N' && flow != 'S') flow = 'N';
  gSettings.flowControl = flow;
  gSerialPort.hardwareFlow = flow == 'H';
  gSerialPort.softwareFlow = flow == 'S';
  {
    std::lock_guard<std::mutex> lock(gRingLock);
    gSerialPort.tail = 1;
    gSerialPort.head = 1;
    gSerialPort.peerAllowsSend = true;
    gSerialPort.receiveEnabled = true;
    gSerialPort.sendGivenUp = false;
    gCarrierSense = gSettings.connectedOnDcd;
    ResetModemLinesLocked(0);
  }
  gSerialPort.portTable[gSerialPort.portNumber] = {gSettings.portAddress, gSettings.irq};
  if (!PortPresent()) return;
  {
    std::lock_guard<std::mutex> lock(gRingLock);
    ResetModemLinesLocked(Device()->ModemStatus());
  }
  ReceiveHandlers handlers;
  handlers.byte = flow == 'N' ? ReceiveInterruptPlain : ReceiveInterruptFlow;
  handlers.modemStatus = ReceiveModemStatus;
  Device()->StartReceiving(handlers);

  uint32_t divisor = Divisor(gSettings.baudRate);
  gSerialPort.lineControl =
      LineControlValue(gSettings.dataBits, gSettings.stopBits, gSettings.parity);
  ClearPendingConditions();
  Device()->SetLine(static_cast<uint16_t>(divisor), gSerialPort.lineControl);
  SetModemControl(kModemControlOn);
  if (gSerialPort.softwareFlow) SendFlowByte(kXon);
}

void ClosePort() {
  if (!gSerialPort.open) return;
  ClearPendingConditions();
  SetModemControl(0x00);
  ClearPendingConditions();
  Device()->Close();
  gSerialPort.open = false;
  gSerialPort.hardwareFlow = false;
  gSerialPort.softwareFlow = false;
}

// The UART has no interrupt conditions to clear here; what remains is to let a byte still
// being sent leave the transmitter. Received bytes are not thrown away.
void ClearPendingConditions() {
  if (!gSerialPort.open) return;
  WaitForTransmitter();
}

// Nothing but the ring and the stored total: no lock.
bool ReceiveInterruptPlain(uint8_t byte) {
  return StoreByte(byte) != 0;
}

bool ReceiveInterruptFlow(uint8_t byte) {
  std::lock_guard<std::mutex> lock(gRingLock);
  const bool flowByte = gSerialPort.softwareFlow && !ReceivingSessionLocked();
  if (flowByte && byte == kXoff) {
    gSerialPort.peerAllowsSend = false;
    return true;
  }
  if (flowByte && byte == kXon) {
    gSerialPort.peerAllowsSend = true;
    return true;
  }
  const uint64_t waiting = StoreByte(byte);
  if (waiting == 0) return false;
  if (waiting >= kHighWaterMark) {
    if (gSerialPort.hardwareFlow) SetModemControl(kModemControlStop);
    if (gSerialPort.softwareFlow) SendFlowByte(kXoff);
    gSerialPort.receiveEnabled = false;
  }
  return true;
}

void ReceiveModemStatus(uint8_t status) {
  std::lock_guard<std::mutex> lock(gRingLock);
  // An XOFF from before a session cannot be lifted inside it (an XON there is data), nor one
  // from inside it afterwards: each side of the carrier starts with the TNC taking bytes.
  if (DcdIn(status, gCarrierSense) != ReceivingSessionLocked()) gSerialPort.peerAllowsSend = true;
  gReceivedStatus = status;
  const uint64_t stored = gStoredTotal.load(std::memory_order_acquire);
  if (gModemChanges.empty() && gTakenTotal.load(std::memory_order_acquire) == stored) {
    gReaderStatus = status;  // nothing waits before it: the reader is there already
  } else if (!gModemChanges.empty() && gModemChanges.back().position == stored) {
    gModemChanges.back().status = status;  // no byte between the two changes
  } else {
    gModemChanges.push_back({stored, status});
    // ReadByte may have taken the last byte before it meanwhile; the next ReadByte or
    // CarrierDetect moves past it then.
    gNextChangeAt.store(gModemChanges.front().position);
  }
}

bool ByteAvailable() {
  return WaitingBytes() > 0;
}

int ReceivedCount() {
  return static_cast<int>(WaitingBytes());
}

uint8_t ReadByte() {
  // Only flow control can have stopped the TNC.
  const bool flow = gSerialPort.hardwareFlow || gSerialPort.softwareFlow;
  const uint64_t taken = gTakenTotal.load(std::memory_order_relaxed);
  if (gStoredTotal.load(std::memory_order_acquire) == taken) {
    if (flow) {
      std::lock_guard<std::mutex> lock(gRingLock);
      ResumeIfEmptyLocked();
    }
    return 0;
  }
  const uint8_t byte = gSerialPort.ring[gSerialPort.tail];
  gSerialPort.tail = gSerialPort.tail == kReceiveRingSize ? 1 : gSerialPort.tail + 1;
  gTakenTotal.store(taken + 1, std::memory_order_release);  // the position goes back
  const bool emptied = gStoredTotal.load(std::memory_order_acquire) == taken + 1;
  if ((flow && emptied) || taken + 1 >= gNextChangeAt.load()) {
    std::lock_guard<std::mutex> lock(gRingLock);
    ReachModemChangesLocked();
    ResumeIfEmptyLocked();
  }
  return byte;
}

void WriteByte(uint8_t byte) {
  if (Device() == nullptr || !gSerialPort.open) return;
  if (!WaitForSendRelease()) return;  // a byte the TNC holds back is never sent
  WaitForTransmitter();
  Device()->Transmit(byte);
}

SendHold CurrentSendHold() {
  if (Device() == nullptr || !gSerialPort.open) return SendHold::kNone;
  if (gSerialPort.hardwareFlow && (Device()->ModemStatus() & kMsrCts) == 0)
    return SendHold::kCtsLow;
  std::lock_guard<std::mutex> lock(gRingLock);
  if (gSerialPort.softwareFlow && !gSerialPort.peerAllowsSend) return SendHold::kXoffReceived;
  return SendHold::kNone;
}

void WriteText(const ShortString& text) {
  for (char c : text) {
    WriteByte(static_cast<uint8_t>(c));
    gPlatform.clock->DelayMs(1);
  }
}

void WriteTextEcho(const ShortString& text) {
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    WriteByte(byte);
    WriteChar(byte);
    if (byte == '\r') WriteChar('\n');
    gPlatform.clock->DelayMs(1);
  }
}

void SendBreak() {
  if (Device() == nullptr || !gSerialPort.open) return;
  gSerialPort.lineControl |= 0x40;
  Device()->SetBreak(true);
  gPlatform.clock->DelayMs(200);
  gSerialPort.lineControl &= 0xBF;
  Device()->SetBreak(false);
  gPlatform.clock->DelayMs(150);
}

void SendKissExit() {
  WriteText("\xC0");
  gPlatform.clock->DelayMs(10);
  WriteText("\xFF");
  gPlatform.clock->DelayMs(10);
  WriteText("\xC0");
  gPlatform.clock->DelayMs(10);
  WriteText("\x0D");
}

bool CarrierDetect(bool sense) {
  if (Device() == nullptr || !gSerialPort.open) return !sense;
  std::lock_guard<std::mutex> lock(gRingLock);
  gCarrierSense = sense;
  ReachModemChangesLocked();
  return DcdIn(gReaderStatus, sense);
}

bool CarrierDetectReceived(bool sense) {
  if (Device() == nullptr || !gSerialPort.open) return !sense;
  std::lock_guard<std::mutex> lock(gRingLock);
  return DcdIn(gReceivedStatus, sense);
}

std::string TakeSerialNotice() {
  if (Device() == nullptr) return "";
  return Device()->TakeNotice();
}

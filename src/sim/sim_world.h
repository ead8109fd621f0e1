// The simulated world behind the serial port: the line to the TNC, the TNC with its command
// interpreter, the radio link and the satellite's file server with its store. It is one record
// changed only through the procedures below, by one caller at a time (the virtual-time device
// on the test's thread, or the real-time device under its lock), and it runs on its own time
// in microseconds, from a seed: the same config and the same station bytes at the same times
// give the same bytes back at the same times.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sim/sim_config.h"
#include "sim/sim_random.h"
#include "softtnc/soft_tnc.h"

constexpr uint64_t kSimNever = UINT64_MAX;

enum class SimTimerKind : uint8_t {
  kConnectResult,
  kDisconnectDone,
  kLinkLostNotice,
  kOpenAnnounce,
  kBeacon,
  kLogin,
  kSecondLogin,
  kIdleCheck,
  kCtsRelease,
};

struct SimTimer {
  uint64_t atUs = 0;
  uint64_t order = 0;  // ties run in the order they were set
  SimTimerKind kind = SimTimerKind::kBeacon;
  uint32_t generation = 0;  // the timer is stale once its owner's generation moved on
};

enum : uint8_t { kInByte, kInBreakOn, kInBreakOff };
struct StationInItem {
  uint64_t atUs = 0;
  uint8_t byte = 0;
  uint8_t kind = kInByte;
};

enum : uint8_t { kOutByte, kOutCarrierUp, kOutCarrierDown };
struct StationOutItem {
  uint64_t readyUs = 0;
  uint8_t byte = 0;
  uint8_t kind = kOutByte;
  bool fromLink = false;       // came over the radio (dropped when the link is lost)
  bool faultsDecided = false;  // lost or garbled is decided once, at the first offer
};

// A change of the carrier on its way to the station's modem status.
struct SimCarrierReport {
  uint64_t atUs = 0;
  bool up = false;
};

// The serial line between the station and the TNC, both directions.
struct SimStationLine {
  uint32_t bitsPerSecond = 9600;
  uint32_t bitsPerByte = 10;
  std::deque<StationInItem> in;  // station to TNC, each at the time it has arrived
  uint64_t inFreeUs = 0;
  std::deque<StationOutItem> out;  // TNC to station, in order
  uint64_t outFreeUs = 0;          // end of the last byte delivered, or of the last hold
  uint64_t retryUs = 0;            // the station's ring was full: offer again from here
  bool deliveryPending = false;    // the front byte is offered and not yet answered
  bool stationListening = false;   // a receive handler is there
  bool dcd = false;                // the carrier the TNC shows on the line
  bool ctsHeld = false;            // the TNC holds CTS low for a while
  uint8_t reportedStatus = 0;      // the modem status lines last handed to the station
  uint8_t modemControl = 0;
  bool xoff = false;
  bool breakOn = false;
  bool linkSilent = false;  // the link brings nothing more until the next carrier
  // With a carrier report lag: the TNC's carrier as last followed, the carrier the station's
  // modem status shows, and the changes on their way.
  bool carrierFollowed = false;
  bool carrierShown = false;
  std::deque<SimCarrierReport> carrierReports;
};

// The satellite's answers to the TNC's calls: busy answers and the "OPEN " announcements that
// follow them, and the monitored beacons.
struct SimTncLink {
  bool lastConnectBusy = false;
  int busyRemaining = 0;
  bool openPending = false;
  uint32_t openGeneration = 0;
  size_t beaconIndex = 0;
};

struct SimWorld;
// The simulated TNC's two sides: the serial line to the station, and the simulated satellite
// as its radio (sim_tnc.cpp).
class SimTncSides : public TncStationSide, public TncRadio {
 public:
  SimWorld* world = nullptr;
  void ToStation(const std::string& bytes, bool fromLink) override;
  void RaiseCarrier() override;
  void DropCarrier() override;
  void StationFlow(bool xoff) override;
  void Connect(const std::string& callsign, const std::vector<std::string>& via) override;
  void Send(const std::string& bytes) override;
  void Disconnect() override;
};

struct SimRadioFrame {
  uint64_t endUs = 0;
  std::string bytes;
};
struct SimRadioChunk {
  uint64_t readyUs = 0;
  std::string bytes;
};

struct SimRadio {
  std::string upBuffer;  // taken from the station, not yet framed
  uint64_t upFlushUs = kSimNever;
  std::deque<SimRadioFrame> upFrames;  // on the air to the satellite
  uint64_t upFreeUs = 0;
  std::deque<SimRadioChunk> downChunks;  // from the server, not yet on the air
  bool downInFlight = false;
  std::string downFrame;
  uint64_t downEndUs = 0;
  uint64_t downFreeUs = 0;
};

// The file server's state for the link that is up.
struct SimServer {
  bool linkUp = false;
  std::string received;  // bytes of a packet not yet complete
  uint64_t lastActivityUs = 0;
  bool selected = false;
  std::vector<uint32_t> selectList;  // newest first
  size_t selectPosition = 0;
  std::string headerBytesLeft;  // of headers split across blocks, for the next block
  bool downloadAwaitingAck = false;
  uint32_t downloadNumber = 0;
  bool uploadActive = false;
  uint32_t uploadNumber = 0;
};

struct SimStore {
  std::vector<SimFile> files;
  std::vector<SimPartialUpload> partialUploads;
  uint32_t nextFileNumber = 1;
};

struct SimStats {
  uint32_t connectCommands = 0;
  uint32_t links = 0;  // carriers raised
  uint32_t busyAnswers = 0;
  uint32_t failedConnects = 0;
  uint32_t idleDrops = 0;
  uint32_t linksLost = 0;  // by a carrier-loss fault
  uint64_t lostBytes = 0;  // byte faults on the line to the station
  uint64_t garbledBytes = 0;
  uint64_t addedBytes = 0;  // garbage included
  uint32_t packetsFromStation[32] = {};
  uint32_t packetsFromServer[32] = {};
  uint32_t malformedSelects = 0;
  uint32_t ignoredPackets = 0;  // station packets the server had no use for
  uint32_t oversizeUploadPackets = 0;
  uint32_t downloadsCompleted = 0;
  uint32_t uploadsCompleted = 0;
  uint64_t bytesFromStation = 0;
  uint64_t bytesToStation = 0;
  uint64_t refusedDeliveries = 0;
  uint64_t bytesWhileCtsLow = 0;  // sent by the station although CTS was low, and lost
  uint64_t lastLinkUpUs = 0;
};

struct SimWorld {
  SimConfig config;
  SimRandom random;       // packet sizes, block sizes, busy answers
  SimRandom faultRandom;  // byte faults, apart so that faults do not shift the rest
  uint64_t nowUs = 0;
  uint64_t timerOrder = 0;
  uint32_t linkGeneration = 1;
  int pass = 0;  // links so far; the current one while up
  uint64_t bytesSinceLinkUp = 0;
  uint64_t stationBytesSinceLinkUp = 0;  // taken from the station since the carrier came up
  std::vector<SimTimer> timers;
  SimStationLine line;
  SoftTnc tnc;
  SimTncLink tncLink;
  SimTncSides tncSides;
  SimRadio radio;
  SimServer server;
  SimStore store;
  SimStats stats;
};

// Puts the world at time 0 with this config.
void ResetSimWorld(SimWorld& world, const SimConfig& config);

// Time of the next event, or kSimNever.
uint64_t SimNextEventUs(const SimWorld& world);

struct SimDelivery {
  bool due = false;
  bool isModemStatus = false;  // `byte` is the new state of the modem status lines
  uint8_t byte = 0;
};
// Runs the world up to `untilUs`, stopping early when a byte or a change of the modem status
// lines is to be handed to the station, in the order they happened on the line. The caller
// offers a byte and answers with SimDelivered before running the world again (a byte not
// answered is offered again); a change needs no answer.
SimDelivery SimRunUntil(SimWorld& world, uint64_t untilUs);
void SimDelivered(SimWorld& world, bool accepted);

// What the station does on the line, at its time (never earlier than the world's time).
void SimStationTransmit(SimWorld& world, uint64_t atUs, uint8_t byte);
void SimStationBreak(SimWorld& world, uint64_t atUs, bool on);
void SimStationModemControl(SimWorld& world, uint64_t atUs, uint8_t modemControl);
void SimStationLineSettings(SimWorld& world, uint16_t divisor, uint8_t lineControl);
void SimStationListening(SimWorld& world, bool listening);

// The modem status lines as the TNC sets them now (kMsrCts, kMsrDsr, kMsrDcd). The carrier
// changes in order with the TNC's output: after every byte the TNC printed before it.
uint8_t SimModemStatus(const SimWorld& world);
// The satellite's clock now.
uint32_t SimSatelliteSeconds(const SimWorld& world);

// What a simulated world is made of: the satellite's files, the speeds of the serial line and
// the radio link, the TNC's habits, and the faults a test asks for. A test fills one SimConfig
// and hands it to ResetSimWorld (sim_world.h); everything else follows from it and the seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file of the satellite's store. The file as downloaded is its PACSAT header followed by
// its body (pacsat_header.h builds the header from these fields).
struct SimFile {
  uint32_t number = 0;                   // item 0x01
  std::string name;                      // item 0x02, 8 characters (padded with spaces)
  std::string extension = "   ";         // item 0x03, 3 characters
  uint32_t createTime = 0;               // item 0x05
  uint32_t modifyTime = 0;               // item 0x06
  uint8_t seuFlag = 0;                   // item 0x07
  uint8_t fileType = 0;                  // item 0x08
  std::string source;                    // item 0x10 (and 0x11, padded to 6)
  uint32_t uploadTime = 0;               // item 0x12
  uint8_t downloadCount = 0;             // item 0x13
  std::string destination;               // item 0x14
  uint32_t downloadTime = 0;             // item 0x16
  uint32_t expireTime = 0;               // item 0x17
  uint8_t priority = 0;                  // item 0x18
  uint8_t compression = 0;               // item 0x19
  std::string title;                     // item 0x22, left out when empty
  std::string keywords;                  // item 0x23, left out when empty
  std::string userFileName;              // item 0x26
  std::string clientVersion = "SIM1.0";  // item 0x2A, the uploading program's version text
  double latitude = 0;                   // item 0x2E
  double longitude = 0;                  // item 0x2F
  // The satellite's own files (logs) carry the short header: no source, destination, title.
  bool shortHeader = false;
  std::string body;
  // A header the uploader sent itself; kept as sent, with the server's items filled in.
  std::string uploadedHeader;
  // Completed downloads of this file (the header's download count item is left as it is, so
  // a download resumed later still gets the same bytes).
  uint32_t timesDownloaded = 0;
};

// An upload the server has accepted but not yet received completely.
struct SimPartialUpload {
  uint32_t number = 0;
  uint32_t length = 0;  // announced in the upload command
  std::string bytes;    // received so far
};

// Faults on a fixed schedule. "pass" counts the links since the world started, from 1 at the
// first carrier; pass 0 means every pass. Byte positions count the bytes the line carried to
// the station since the carrier of that pass came up (a lost byte counts: it was on the line),
// from 0: a fault at position N acts after N bytes.
struct SimCarrierLossFault {
  int pass = 1;
  uint64_t atByte = 0;  // the carrier drops right after this byte (0: as soon as it is up)
};
struct SimGarbageFault {
  int pass = 1;
  uint64_t atByte = 0;  // the garbage follows this byte
  uint32_t count = 8;   // seeded random bytes
};
// The byte at this position is lost on the line, or reaches the station changed.
struct SimByteFault {
  int pass = 1;
  uint64_t atByte = 0;
};
// A server error answer: off while code is 0.
struct SimServerFault {
  int code = 0;
  int pass = 0;
};

struct SimFaults {
  std::vector<SimCarrierLossFault> carrierLoss;
  std::vector<SimGarbageFault> garbage;  // a count of 1 is one added byte
  std::vector<SimByteFault> lostBytes;
  std::vector<SimByteFault> garbledBytes;
  // After this position the link falls silent (the satellite below the horizon) while the
  // TNC keeps its carrier: its own text still comes, nothing from the satellite does.
  std::vector<SimByteFault> silentLink;
  // Seeded chances, for each byte the line carries to the station while the carrier is up,
  // that it is lost, that it reaches the station changed, that a random byte follows it.
  double lostByteRate = 0;
  double garbledByteRate = 0;
  double addedByteRate = 0;
  // A packet of this type (with these info bytes) right after the login response; -1: none.
  int unexpectedPacketType = -1;
  int unexpectedPacketPass = 0;
  std::string unexpectedPacketInfo;
  // A second login response, this long after the first.
  bool secondLogin = false;
  int secondLoginPass = 0;
  uint32_t secondLoginDelayMs = 300;
  // Answers the download command with a download error (type 9) of this code.
  SimServerFault downloadError;
  // Sends a download aborted (type 10) after this many data bytes of a download.
  bool downloadAbort = false;
  int downloadAbortPass = 0;
  uint32_t downloadAbortAfterBytes = 0;
  // Answers the upload command with an upload refusal (type 7) of this code.
  SimServerFault uploadRefusal;
  // Answers with an upload error (type 5) of this code: at the data end, or at the command.
  SimServerFault uploadError;
  bool uploadErrorAtCommand = false;
  // The next this many connects are answered busy; each busy answer is followed by "OPEN ".
  int busyConnects = 0;
  // The TNC raises the carrier before it prints its connect message.
  bool connectMessageAfterCarrier = false;
  // The TNC takes bytes and never answers anything (no echo, no prompt, no connect).
  bool tncSilent = false;
  // CTS absent, as from a TNC that is switched off.
  bool ctsAbsent = false;
  // The TNC holds CTS low for `ms` once it has taken `atByte` bytes from the station since the
  // carrier of the pass came up (its buffers are full). Bytes the station sends while CTS is
  // low or absent are lost, and counted (SimStats::bytesWhileCtsLow).
  struct CtsHold {
    int pass = 1;
    uint64_t atByte = 0;
    uint32_t ms = 0;
  };
  std::vector<CtsHold> ctsHolds;
};

struct SimConfig {
  uint64_t seed = 1;

  // Station to TNC. The station's SetLine replaces these with what it programs.
  uint32_t serialBitsPerSecond = 9600;
  uint32_t serialBitsPerByte = 10;

  // TNC to satellite, both ways: each frame costs its bytes plus an overhead on the air.
  uint32_t radioBitsPerSecond = 1200;
  uint32_t frameOverheadBytes = 20;
  uint32_t uplinkFrameBytes = 128;    // the TNC's PACLEN
  uint32_t downlinkFrameBytes = 256;  // the satellite's frame size
  uint32_t pactimeMs = 20;            // the TNC sends what it holds after this much quiet
  uint32_t serverTurnaroundMs = 50;   // the server's time to answer a packet

  // The TNC.
  bool crLf = false;  // lines end with CR LF instead of CR
  bool echo = true;   // typed characters are echoed in command and converse mode
  std::string prompt = "cmd:";
  bool dcdInverted = false;            // DCD is set while there is no link
  bool softwareFlow = true;            // XON/XOFF from the station are flow control in every mode
  bool honourRts = true;               // output is held while the station keeps RTS down
  bool monitor = false;                // monitor at power-on; "mon on" and "mon of" change it
  std::string tncCallsign = "NOCALL";  // MYCALL at power-on
  uint32_t connectDelayMs = 1500;
  uint32_t connectFailMs = 8000;  // a connect to anyone but the satellite gives up after this
  uint32_t carrierAfterMessageMs = 10;
  // Each change of the carrier, up and down, reaches the station's modem status a seeded time
  // of up to this long after it happened, in order, as through a network serial server that
  // polls the modem lines (ser2net looks once a second); 0: at once.
  uint32_t carrierReportLagMs = 0;
  uint32_t disconnectDelayMs = 300;
  uint32_t linkLostNoticeMs = 100;
  uint32_t busyChancePercent = 0;  // besides busyConnects, seeded; never twice in a row
  uint32_t openDelayMs = 4000;     // "OPEN " this long after a busy answer
  uint32_t openRepeatMs = 15000;   // and again while no new connect came
  uint32_t beaconIntervalMs = 0;   // monitored beacons; 0: none
  std::vector<std::string> beaconTexts = {"PB: Empty"};
  std::string broadcastCallsign = "PACSAT-11";

  // The satellite and its server.
  std::string satelliteCallsign = "PACSAT-12";
  int64_t satelliteClockSeconds = 0;  // the satellite's clock at virtual time 0
  uint32_t loginDelayMs = 600;        // from the carrier to the login response
  uint32_t idleTimeoutMs = 120000;    // the server drops a link that is quiet for this long
  uint32_t headersPerBlockMin = 2;
  uint32_t headersPerBlockMax = 5;
  // Directory blocks end at seeded byte positions instead of after whole headers: a header may
  // begin in one block and end in a later one, and a block may carry only the middle or the
  // end of one.
  bool splitHeadersAcrossBlocks = false;
  uint32_t directoryPacketMin = 1;  // info bytes of each directory data packet, seeded
  uint32_t directoryPacketMax = 256;
  uint32_t downloadPacketMin = 1;
  uint32_t downloadPacketMax = 256;
  std::string stationCallsign;  // uploader of uploads when the TNC has no MYCALL
  std::vector<SimFile> files;
  std::vector<SimPartialUpload> partialUploads;
  uint32_t nextFileNumber = 0;  // 0: one above the highest number held

  SimFaults faults;
};

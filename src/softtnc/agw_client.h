// One AX.25 connected-mode link through Dire Wolf's AGW port, as a client: it registers its
// callsign, calls out (or, listening, accepts a call), carries connected data both ways and
// ends the link. Data for the other end waits in a buffer and goes out in frames of at most
// PACLEN bytes, a short frame after a short quiet; no more than kAgwMostOutstanding frames are
// left unacknowledged, judged from Dire Wolf's 'Y' answers counted from the value at link-up
// (Dire Wolf 1.6 keeps counting the frames of an earlier link that failed). The record is
// changed by its owner only, one call at a time; time comes in from the owner (SetNow).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "softtnc/agw_frame.h"

constexpr uint32_t kAgwMostOutstanding = 8;
constexpr uint32_t kAgwQuietMs = 20;  // a short frame goes after this much quiet
constexpr uint32_t kAgwPollMs = 100;  // 'Y' while frames are outstanding
constexpr size_t kAgwMostFrameBytes = 256;

// What the link reports to its owner.
class AgwLinkEvents {
 public:
  virtual ~AgwLinkEvents() = default;
  virtual void AgwConnected() = 0;
  virtual void AgwConnectFailed(const std::string& reason) = 0;
  virtual void AgwData(const std::string& bytes) = 0;
  // Ended by either side (`lost`: the link failed).
  virtual void AgwDisconnected(bool lost) = 0;
};

enum class AgwPhase : uint8_t { kIdle, kRegistering, kConnecting, kConnected, kDisconnecting };

class AgwClient {
 public:
  using Writer = std::function<void(const std::string& bytes)>;
  AgwClient(AgwLinkEvents& events, Writer write);

  void SetNow(uint64_t nowMs) { nowMs_ = nowMs; }
  void SetFrameBytes(size_t bytes);

  // Calls `remote` as `myCall`, through `via`.
  void Connect(const std::string& myCall, const std::string& remote,
               const std::vector<std::string>& via);
  // Accepts calls to `myCall`.
  void Listen(const std::string& myCall);
  void Send(const std::string& bytes);
  void Disconnect();
  // Bytes from Dire Wolf; false when the stream lost its framing (the owner drops it).
  [[nodiscard]] bool Received(const std::string& bytes);
  // The connection to Dire Wolf is gone: registrations with it, and any link.
  void ConnectionLost();
  void Tick();
  uint64_t NextDueMs() const;  // UINT64_MAX: nothing due

  AgwPhase Phase() const { return phase_; }
  size_t Backlog() const { return pending_.size(); }
  uint32_t Outstanding() const { return outstanding_; }
  const std::string& Remote() const { return remote_; }

 private:
  void Write(char kind, const std::string& data = {}, uint8_t pid = 0);
  void Register(const std::string& call);
  void Call();
  void Handle(const AgwFrame& frame);
  void Connected(const AgwFrame& frame);
  void Disconnected(const AgwFrame& frame);
  void Counted(const AgwFrame& frame);
  bool OurLink(const AgwFrame& frame) const;
  void SendFrames(bool all);
  void AskCount();
  void EndLink();

  AgwLinkEvents& events_;
  Writer write_;
  uint64_t nowMs_ = 0;
  size_t frameBytes_ = kAgwMostFrameBytes;

  AgwPhase phase_ = AgwPhase::kIdle;
  std::string myCall_;
  std::string registered_;  // the call Dire Wolf has accepted, or empty
  bool listening_ = false;
  std::string remote_;
  std::vector<std::string> via_;
  std::string stream_;   // from Dire Wolf, not yet a whole frame
  std::string pending_;  // data not yet framed
  uint64_t lastInputMs_ = 0;
  bool baselineKnown_ = false;
  uint32_t baseline_ = 0;     // Dire Wolf's count at link-up
  uint32_t outstanding_ = 0;  // frames of this link not yet acknowledged, as far as known
  bool countAsked_ = false;
  uint32_t sentSinceAsked_ = 0;
  uint64_t lastAskedMs_ = 0;
};

/*
 * Drives one link as a state machine over phase_. Requests from the owner write frames through
 * write_; answers enter through Received, which cuts them into frames for Handle, and this moves
 * the phase and reports through events_. Outgoing data gathers in pending_ until SendFrames lets
 * it go. The owner has to set the time before calls that depend on it, and call Tick when
 * NextDueMs says so, or short frames and count queries stay unsent.
 */
#include "softtnc/agw_client.h"

#include <algorithm>

namespace {

// An answer to 'Y' that never comes is asked again after this long.
constexpr uint64_t kCountAnswerMs = 5000;

}  // namespace

AgwClient::AgwClient(AgwLinkEvents& events, Writer write)
    : events_(events), write_(std::move(write)) {}

// Zero selects the largest size and larger values are cut to it: 0 and 300 both give 256, 64 stays
// 64.
void AgwClient::SetFrameBytes(size_t bytes) {
  frameBytes_ = bytes == 0 ? kAgwMostFrameBytes : std::min(bytes, kAgwMostFrameBytes);
}

// Takes both addresses from myCall_ and remote_, so these must be set before any frame of the link
// is written.
void AgwClient::Write(char kind, const std::string& data, uint8_t pid) {
  AgwFrame frame;
  frame.kind = kind;
  frame.pid = pid;
  frame.callFrom = myCall_;
  frame.callTo = remote_;
  frame.data = data;
  write_(EncodeAgwFrame(frame));
}

// Gives up the earlier callsign first. registered_ stays empty until Handle sees the acceptance,
// so it never names a call that is merely requested.
void AgwClient::Register(const std::string& call) {
  if (!registered_.empty()) {
    AgwFrame drop;
    drop.kind = 'x';
    drop.callFrom = registered_;
    write_(EncodeAgwFrame(drop));
    registered_.clear();
  }
  AgwFrame frame;
  frame.kind = 'X';
  frame.callFrom = call;
  write_(EncodeAgwFrame(frame));
}

// All callsigns are checked before any state changes, so a refused call leaves the client as it
// was.
void AgwClient::Connect(const std::string& myCall, const std::string& remote,
                        const std::vector<std::string>& via) {
  if (phase_ != AgwPhase::kIdle) return;
  for (const std::string& call : via) {
    if (!ValidAx25Call(call)) {
      events_.AgwConnectFailed("*** " + call + " is not a callsign");
      return;
    }
  }
  for (const std::string& call : {myCall, remote}) {
    if (!ValidAx25Call(call)) {
      events_.AgwConnectFailed("*** " + call + " is not a callsign");
      return;
    }
  }
  myCall_ = myCall;
  remote_ = remote;
  via_ = via;
  // Dire Wolf already accepted this callsign, so the call goes out without waiting for another
  // answer.
  if (registered_ == myCall_) {
    Call();
    return;
  }
  phase_ = AgwPhase::kRegistering;
  Register(myCall_);
}

// The phase stays idle: the answer to the registration then only fills registered_, and Connected
// accepts a caller in that phase.
void AgwClient::Listen(const std::string& myCall) {
  listening_ = true;
  myCall_ = myCall;
  Register(myCall_);
}

void AgwClient::Call() {
  phase_ = AgwPhase::kConnecting;
  if (via_.empty()) {
    Write('C');
  } else {
    Write('v', AgwViaData(via_));
  }
}

void AgwClient::Send(const std::string& bytes) {
  if (phase_ != AgwPhase::kConnected || bytes.empty()) return;
  pending_ += bytes;
  // Restarts the quiet period, so small pieces arriving close together can share a frame.
  lastInputMs_ = nowMs_;
  SendFrames(false);
}

void AgwClient::Disconnect() {
  switch (phase_) {
    case AgwPhase::kRegistering:
      // Nothing has been called yet, so no frame is needed. A late acceptance still records the
      // registration but no longer starts the call.
      phase_ = AgwPhase::kIdle;
      break;
    case AgwPhase::kConnecting:
      Write('d');
      phase_ = AgwPhase::kIdle;
      break;
    case AgwPhase::kConnected:
      // Sends all waiting data regardless of the limit on outstanding frames, since EndLink would
      // discard what is left.
      SendFrames(true);
      Write('d');
      phase_ = AgwPhase::kDisconnecting;
      break;
    default:
      break;
  }
}

bool AgwClient::Received(const std::string& bytes) {
  stream_ += bytes;
  AgwFrame frame;
  // One read may hold several frames or part of one. The break statements leave only the switch,
  // so the loop runs until more bytes are needed or the framing is broken.
  for (;;) {
    switch (TakeAgwFrame(stream_, frame)) {
      case AgwTake::kFrame:
        Handle(frame);
        break;
      case AgwTake::kNeedMore:
        return true;
      case AgwTake::kBroken:
        stream_.clear();
        return false;
    }
  }
}

void AgwClient::ConnectionLost() {
  // Kept because EndLink resets the phase, and the phase decides which event is due. An end that
  // was already requested is not reported as lost.
  const AgwPhase previous = phase_;
  registered_.clear();
  stream_.clear();
  EndLink();
  if (previous == AgwPhase::kRegistering || previous == AgwPhase::kConnecting) {
    events_.AgwConnectFailed("*** Dire Wolf is gone");
  } else if (previous == AgwPhase::kConnected || previous == AgwPhase::kDisconnecting) {
    events_.AgwDisconnected(previous == AgwPhase::kConnected);
  }
}

// Either order of the two callsigns is accepted.
bool AgwClient::OurLink(const AgwFrame& frame) const {
  return (frame.callFrom == remote_ && frame.callTo == myCall_) ||
         (frame.callFrom == myCall_ && frame.callTo == remote_);
}

void AgwClient::Handle(const AgwFrame& frame) {
  switch (frame.kind) {
    case 'X':
      if (frame.callFrom != myCall_) break;
      if (!frame.data.empty() && frame.data[0] == 1) {
        registered_ = myCall_;
        if (phase_ == AgwPhase::kRegistering) Call();
      } else if (phase_ == AgwPhase::kRegistering) {
        phase_ = AgwPhase::kIdle;
        events_.AgwConnectFailed("*** Dire Wolf refuses the callsign " + myCall_);
      }
      break;
    case 'C':
      Connected(frame);
      break;
    case 'D':
      // Data still arriving after our disconnect request is passed on until the link has ended.
      if ((phase_ == AgwPhase::kConnected || phase_ == AgwPhase::kDisconnecting) &&
          OurLink(frame)) {
        events_.AgwData(frame.data);
      }
      break;
    case 'd':
      if (OurLink(frame)) Disconnected(frame);
      break;
    case 'Y':
      if (phase_ == AgwPhase::kConnected && OurLink(frame)) Counted(frame);
      break;
    default:
      break;  // monitoring, version and port answers: not used
  }
}

void AgwClient::Connected(const AgwFrame& frame) {
  const bool ours = phase_ == AgwPhase::kConnecting && OurLink(frame);
  const bool accepted =
      phase_ == AgwPhase::kIdle && listening_ && frame.callTo == myCall_ && !frame.callFrom.empty();
  if (!ours && !accepted) {
    // A link nobody here asked for (a call given up too late, a second caller): end it.
    if (frame.callTo == myCall_ && (phase_ == AgwPhase::kIdle || frame.callFrom != remote_)) {
      AgwFrame drop;
      drop.kind = 'd';
      drop.callFrom = myCall_;
      drop.callTo = frame.callFrom;
      write_(EncodeAgwFrame(drop));
    }
    return;
  }
  // Must precede AskCount, which addresses its query with remote_.
  if (accepted) remote_ = frame.callFrom;
  phase_ = AgwPhase::kConnected;
  pending_.clear();
  baselineKnown_ = false;
  outstanding_ = 0;
  countAsked_ = false;
  AskCount();
  events_.AgwConnected();
}

void AgwClient::Disconnected(const AgwFrame& frame) {
  const AgwPhase previous = phase_;
  // The state is cleared before the owner is told, so the owner may start a new call from within
  // the event.
  EndLink();
  switch (previous) {
    case AgwPhase::kConnecting:
      events_.AgwConnectFailed("*** retry count exceeded");
      break;
    case AgwPhase::kConnected:
      // Dire Wolf says RETRYOUT when the other end stopped answering.
      events_.AgwDisconnected(frame.data.find("RETRYOUT") != std::string::npos);
      break;
    case AgwPhase::kDisconnecting:
      events_.AgwDisconnected(false);
      break;
    default:
      break;  // the end of a call given up before
  }
}

// Outstanding frames are the count above the baseline plus those sent since the query: baseline 2,
// count 5 and 3 sent since give 6.
void AgwClient::Counted(const AgwFrame& frame) {
  uint32_t count = 0;
  if (!AgwCount(frame.data, count)) return;
  countAsked_ = false;
  if (!baselineKnown_) {
    baselineKnown_ = true;
    baseline_ = count;
    outstanding_ = sentSinceAsked_;
  } else {
    // A count below the baseline means older frames have drained, so the baseline follows it down:
    // 4 with a count of 1 becomes 1. This also keeps the unsigned subtraction from wrapping.
    baseline_ = std::min(baseline_, count);
    outstanding_ = count - baseline_ + sentSinceAsked_;
  }
  sentSinceAsked_ = 0;
  SendFrames(false);
}

// Full frames go at once and a remainder waits for quiet: of 600 bytes at 256 per frame, two
// frames leave and 88 bytes wait 20 ms. Unless `all` is set, nothing leaves before the first count
// has fixed the baseline.
void AgwClient::SendFrames(bool all) {
  if (phase_ != AgwPhase::kConnected || (!baselineKnown_ && !all)) return;
  while (!pending_.empty() && (all || outstanding_ < kAgwMostOutstanding)) {
    const bool quiet = nowMs_ >= lastInputMs_ + kAgwQuietMs;
    if (!all && !quiet && pending_.size() < frameBytes_) break;
    const std::string chunk = pending_.substr(0, frameBytes_);
    pending_.erase(0, chunk.size());
    Write('D', chunk, kAgwPidText);
    ++outstanding_;
    // The answer under way may not include this frame, so Counted adds it separately.
    if (countAsked_) ++sentSinceAsked_;
  }
}

void AgwClient::AskCount() {
  Write('Y');
  countAsked_ = true;
  lastAskedMs_ = nowMs_;
  sentSinceAsked_ = 0;
}

void AgwClient::Tick() {
  if (phase_ != AgwPhase::kConnected) return;
  SendFrames(false);
  const bool busy = outstanding_ > 0 || !pending_.empty();
  // An unanswered query is repeated after 5000 ms; once answered, the next follows 100 ms after
  // the last was sent. A link with nothing waiting is not polled.
  const uint64_t askAt = lastAskedMs_ + (countAsked_ ? kCountAnswerMs : kAgwPollMs);
  if ((busy || !baselineKnown_) && nowMs_ >= askAt) AskCount();
}

// Mirrors the conditions of Tick and has to change with them. A time already past means due now;
// with the limit reached, only the next query counts.
uint64_t AgwClient::NextDueMs() const {
  if (phase_ != AgwPhase::kConnected) return UINT64_MAX;
  uint64_t next = UINT64_MAX;
  if (!pending_.empty() && baselineKnown_ && outstanding_ < kAgwMostOutstanding) {
    next = lastInputMs_ + kAgwQuietMs;
  }
  if (outstanding_ > 0 || !pending_.empty() || !baselineKnown_) {
    next = std::min(next, lastAskedMs_ + (countAsked_ ? kCountAnswerMs : kAgwPollMs));
  }
  return next;
}

// The registration, the listening flag and the callsigns survive, so a listening client can take
// the next call without registering again.
void AgwClient::EndLink() {
  phase_ = AgwPhase::kIdle;
  pending_.clear();
  baselineKnown_ = false;
  outstanding_ = 0;
  countAsked_ = false;
  sentSinceAsked_ = 0;
}

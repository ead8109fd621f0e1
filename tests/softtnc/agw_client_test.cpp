// The AGW frames and one link through a scripted Dire Wolf on virtual time: registering and
// calling, data framed at PACLEN and after a quiet, pacing on 'Y' counted from the value at
// link-up, and the ends of a link.
#include "softtnc/agw_client.h"

#include <gtest/gtest.h>

namespace {

TEST(AgwFrame, HeaderLayoutAndTakingFramesFromAStream) {
  AgwFrame frame;
  frame.kind = 'D';
  frame.pid = kAgwPidText;
  frame.callFrom = "N0CALL";
  frame.callTo = "PACSAT-12";
  frame.data = "hi";
  std::string expected(36, '\0');
  expected[4] = 'D';
  expected[6] = '\xF0';
  expected.replace(8, 6, "N0CALL");
  expected.replace(18, 9, "PACSAT-12");
  expected[28] = 2;
  EXPECT_EQ(EncodeAgwFrame(frame), expected + "hi");

  // Two frames arriving in pieces: each is taken only once it is whole.
  std::string both = EncodeAgwFrame(frame) + EncodeAgwFrame(AgwFrame{0, 'Y', 0, "A", "B", "1234"});
  std::string stream;
  std::vector<AgwFrame> taken;
  for (char c : both) {
    stream += c;
    AgwFrame got;
    while (TakeAgwFrame(stream, got) == AgwTake::kFrame) taken.push_back(got);
  }
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].callTo, "PACSAT-12");
  EXPECT_EQ(taken[0].data, "hi");
  EXPECT_EQ(taken[1].kind, 'Y');
  EXPECT_EQ(taken[1].data, "1234");
  EXPECT_TRUE(stream.empty());

  // A length no frame has: the stream has lost its framing.
  std::string broken(36, '\0');
  broken[30] = 0x10;  // 1 MiB
  AgwFrame got;
  EXPECT_EQ(TakeAgwFrame(broken, got), AgwTake::kBroken);
}

TEST(AgwFrame, CallsignsAx25CanCarry) {
  for (const char* good : {"N0CALL", "PACSAT-12", "W1AW-0", "A-15", "AB1CDE"}) {
    EXPECT_TRUE(ValidAx25Call(good)) << good;
  }
  for (const char* bad : {"", "TOOLONG1", "N0CALL-16", "N0CALL-", "-1", "N0 CALL", "N0CALL-1A"}) {
    EXPECT_FALSE(ValidAx25Call(bad)) << bad;
  }
}

// Dire Wolf as the test plays it: every frame the client writes, and the client's reports.
struct Peer : AgwLinkEvents {
  std::vector<AgwFrame> written;
  std::string stream;
  std::vector<std::string> events;
  std::string data;
  AgwClient client{*this, [this](const std::string& bytes) {
                     stream += bytes;
                     AgwFrame frame;
                     while (TakeAgwFrame(stream, frame) == AgwTake::kFrame)
                       written.push_back(frame);
                   }};
  uint64_t now = 1000;

  void AgwConnected() override { events.push_back("connected"); }
  void AgwConnectFailed(const std::string& reason) override { events.push_back(reason); }
  void AgwData(const std::string& bytes) override { data += bytes; }
  void AgwDisconnected(bool lost) override { events.push_back(lost ? "lost" : "down"); }

  void Answer(char kind, const std::string& from, const std::string& to,
              const std::string& info = {}) {
    ASSERT_TRUE(client.Received(EncodeAgwFrame(AgwFrame{0, kind, 0, from, to, info})));
  }
  void Count(uint32_t count) {
    std::string bytes{static_cast<char>(count), 0, 0, 0};
    Answer('Y', "N0CALL", "PACSAT-12", bytes);
  }
  void Run(uint64_t ms) {
    for (uint64_t step = 0; step < ms; ++step) {
      client.SetNow(++now);
      client.Tick();
    }
  }
  std::string Kinds() const {
    std::string kinds;
    for (const AgwFrame& frame : written) kinds += frame.kind;
    return kinds;
  }
  size_t DataFrames() const {
    size_t count = 0;
    for (const AgwFrame& frame : written) count += frame.kind == 'D';
    return count;
  }
  // Registered, called and answered, with Dire Wolf's count at link-up.
  void Link(uint32_t countAtLinkUp) {
    client.SetNow(now);
    client.Connect("N0CALL", "PACSAT-12", {});
    Answer('X', "N0CALL", "", "\x01");
    Answer('C', "PACSAT-12", "N0CALL", "*** CONNECTED With Station PACSAT-12\r");
    Count(countAtLinkUp);
  }
};

TEST(AgwClient, RegistersThenCallsDirectOrThroughDigipeaters) {
  Peer peer;
  peer.client.Connect("N0CALL", "PACSAT-12", {"WIDE1-1", "RELAY"});
  ASSERT_EQ(peer.Kinds(), "X");
  EXPECT_EQ(peer.written[0].callFrom, "N0CALL");
  peer.Answer('X', "N0CALL", "", "\x01");
  ASSERT_EQ(peer.Kinds(), "Xv");
  const AgwFrame& call = peer.written[1];
  EXPECT_EQ(call.callFrom, "N0CALL");
  EXPECT_EQ(call.callTo, "PACSAT-12");
  std::string via(21, '\0');
  via[0] = 2;
  via.replace(1, 7, "WIDE1-1");
  via.replace(11, 5, "RELAY");
  EXPECT_EQ(call.data, via);
  // The call fails; the next one is direct and needs no new registration.
  peer.Answer('d', "PACSAT-12", "N0CALL", "*** DISCONNECTED RETRYOUT With PACSAT-12\r");
  EXPECT_EQ(peer.events, std::vector<std::string>{"*** retry count exceeded"});
  peer.client.Connect("N0CALL", "PACSAT-12", {});
  EXPECT_EQ(peer.Kinds(), "XvC");
  // A refused registration fails the call.
  Peer refused;
  refused.client.Connect("N0CALL", "PACSAT-12", {});
  refused.Answer('X', "N0CALL", "", std::string(1, '\0'));
  EXPECT_EQ(refused.Kinds(), "X");
  EXPECT_EQ(refused.events, std::vector<std::string>{"*** Dire Wolf refuses the callsign N0CALL"});
}

TEST(AgwClient, DataGoesInFramesOfPaclenAndAShortOneAfterAQuiet) {
  Peer peer;
  peer.client.SetFrameBytes(128);
  peer.Link(0);
  peer.written.clear();
  peer.client.Send(std::string(300, 'a'));
  ASSERT_EQ(peer.DataFrames(), 2u);  // 128 + 128 at once; 44 wait for more or for a quiet
  peer.Run(kAgwQuietMs - 1);
  peer.client.Send("");  // nothing new: the quiet goes on
  EXPECT_EQ(peer.DataFrames(), 2u);
  peer.Run(1);
  ASSERT_EQ(peer.DataFrames(), 3u);
  std::string all;
  for (const AgwFrame& frame : peer.written) {
    if (frame.kind != 'D') continue;
    EXPECT_EQ(frame.pid, kAgwPidText);
    EXPECT_EQ(frame.callTo, "PACSAT-12");
    EXPECT_LE(frame.data.size(), 128u);
    all += frame.data;
  }
  EXPECT_EQ(all, std::string(300, 'a'));
  // And from the other end.
  peer.Answer('D', "PACSAT-12", "N0CALL", "login");
  peer.Answer('D', "W1AW", "N0CALL", "not ours");
  EXPECT_EQ(peer.data, "login");
}

// Dire Wolf 1.6 counts the frames of a failed earlier link between the same calls in 'Y' for
// good: pacing counts from the value at link-up, or it would stall after the first loss.
TEST(AgwClient, PacesOnYCountedFromTheValueAtLinkUp) {
  for (uint32_t stale : {0u, 8u}) {
    Peer peer;
    peer.Link(stale);
    peer.written.clear();
    peer.client.Send(std::string(20 * 256, 'x'));
    EXPECT_EQ(peer.DataFrames(), kAgwMostOutstanding) << stale;
    EXPECT_EQ(peer.client.Backlog(), 12u * 256) << stale;
    peer.Run(kAgwPollMs);
    ASSERT_EQ(peer.written.back().kind, 'Y') << "asks while frames are outstanding";
    peer.Count(stale + 8);  // nothing acknowledged yet
    EXPECT_EQ(peer.DataFrames(), 8u) << stale;
    peer.Run(kAgwPollMs);
    peer.Count(stale + 3);  // five acknowledged
    EXPECT_EQ(peer.DataFrames(), 13u) << stale;
    peer.Run(kAgwPollMs);
    peer.Count(stale + 0);
    EXPECT_EQ(peer.DataFrames(), 20u) << stale;
    EXPECT_EQ(peer.client.Backlog(), 0u);
  }
  // Frames sent while a 'Y' was on its way are not in its answer.
  Peer peer;
  peer.Link(0);
  peer.client.Send(std::string(7 * 256, 'x'));
  peer.Run(kAgwPollMs);  // 'Y' asked, seven outstanding
  peer.client.Send(std::string(3 * 256, 'x'));
  EXPECT_EQ(peer.DataFrames(), 8u);
  peer.Count(7);  // the answer covers the seven only: still eight outstanding
  EXPECT_EQ(peer.DataFrames(), 8u);
}

TEST(AgwClient, EndsOfALink) {
  const struct {
    const char* name;
    bool weAsked;
    const char* text;
    const char* event;
  } cases[] = {
      {"the other end went silent", false, "*** DISCONNECTED RETRYOUT With PACSAT-12\r", "lost"},
      {"the other end ended it", false, "*** DISCONNECTED From Station PACSAT-12\r", "down"},
      {"we ended it", true, "*** DISCONNECTED From Station PACSAT-12\r", "down"},
  };
  for (const auto& c : cases) {
    Peer peer;
    peer.Link(0);
    if (c.weAsked) {
      peer.client.Send("last");
      peer.client.Disconnect();
      // What waited goes out before the disconnect.
      ASSERT_GE(peer.written.size(), 2u);
      EXPECT_EQ(peer.written[peer.written.size() - 2].data, "last") << c.name;
      EXPECT_EQ(peer.written.back().kind, 'd') << c.name;
    }
    peer.Answer('d', "PACSAT-12", "N0CALL", c.text);
    EXPECT_EQ(peer.events, (std::vector<std::string>{"connected", c.event})) << c.name;
    EXPECT_EQ(peer.client.Phase(), AgwPhase::kIdle) << c.name;
  }
  // A call given up before its answer: the late connect is ended, nothing is reported.
  Peer peer;
  peer.client.Connect("N0CALL", "PACSAT-12", {});
  peer.Answer('X', "N0CALL", "", "\x01");
  peer.client.Disconnect();
  peer.Answer('C', "PACSAT-12", "N0CALL");
  EXPECT_EQ(peer.Kinds(), "XCdd");
  EXPECT_TRUE(peer.events.empty());
  // Losing Dire Wolf itself loses the link.
  Peer gone;
  gone.Link(0);
  gone.client.ConnectionLost();
  EXPECT_EQ(gone.events, (std::vector<std::string>{"connected", "lost"}));
}

TEST(AgwClient, ListeningAcceptsACall) {
  Peer satellite;
  satellite.client.Listen("PACSAT-12");
  satellite.Answer('X', "PACSAT-12", "", "\x01");
  satellite.Answer('C', "N0CALL", "PACSAT-12", "*** CONNECTED To Station N0CALL\r");
  EXPECT_EQ(satellite.events, std::vector<std::string>{"connected"});
  EXPECT_EQ(satellite.client.Remote(), "N0CALL");
  // A second caller meanwhile is turned away.
  satellite.Answer('C', "W1AW", "PACSAT-12");
  EXPECT_EQ(satellite.written.back().kind, 'd');
  EXPECT_EQ(satellite.written.back().callTo, "W1AW");
  EXPECT_EQ(satellite.client.Remote(), "N0CALL");
}

}  // namespace

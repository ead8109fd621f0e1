// The interpreter against a recording radio: what the connect command gives the radio, and
// how the TNC tells the station what became of the link. (Its commands, modes and editing are
// tested through the simulator, tests/sim/tnc_test.cpp.)
#include "softtnc/soft_tnc.h"

#include <gtest/gtest.h>

namespace {

struct Recorder : TncStationSide, TncRadio {
  std::string text;  // to the station; "^" where the carrier rose, "_" where it fell
  std::vector<std::string> calls;
  std::string sent;
  int disconnects = 0;
  void ToStation(const std::string& bytes, bool) override { text += bytes; }
  void RaiseCarrier() override { text += "^"; }
  void DropCarrier() override { text += "_"; }
  void StationFlow(bool) override {}
  void Connect(const std::string& callsign, const std::vector<std::string>& via) override {
    std::string call = callsign;
    for (const std::string& digi : via) call += " " + digi;
    calls.push_back(call);
  }
  void Send(const std::string& bytes) override { sent += bytes; }
  void Disconnect() override { ++disconnects; }
};

struct Tnc {
  Recorder sides;
  SoftTnc tnc;
  Tnc() {
    tnc.station = &sides;
    tnc.radio = &sides;
    SoftTncOptions options;
    options.echo = false;
    ResetSoftTnc(tnc, options);
  }
  void Type(const std::string& bytes) {
    for (char c : bytes) SoftTncByte(tnc, static_cast<uint8_t>(c));
  }
};

TEST(SoftTnc, ConnectNamesTheCallAndItsDigipeaters) {
  const struct {
    const char* command;
    const char* call;  // empty: refused
  } cases[] = {
      {"connect pacsat-12\r", "PACSAT-12"},
      {"c PACSAT-12 via wide1-1\r", "PACSAT-12 WIDE1-1"},
      {"C PACSAT-12 V RELAY,WIDE2-2\r", "PACSAT-12 RELAY WIDE2-2"},
      {"c PACSAT-12 via a, b c\r", "PACSAT-12 A B C"},
      {"c PACSAT-12 extra\r", "PACSAT-12"},
      {"c PACSAT-12 via\r", ""},
      {"c PACSAT-12 via 1,2,3,4,5,6,7,8\r", ""},
  };
  for (const auto& c : cases) {
    Tnc t;
    t.Type(c.command);
    if (*c.call == '\0') {
      EXPECT_TRUE(t.sides.calls.empty()) << c.command;
      EXPECT_NE(t.sides.text.find("?bad parameter\r"), std::string::npos) << c.command;
      EXPECT_EQ(t.tnc.link, SoftTncLinkPhase::kIdle) << c.command;
    } else {
      ASSERT_EQ(t.sides.calls.size(), 1u) << c.command;
      EXPECT_EQ(t.sides.calls[0], c.call) << c.command;
      EXPECT_EQ(t.tnc.link, SoftTncLinkPhase::kConnecting) << c.command;
    }
  }
}

TEST(SoftTnc, TextCarrierAndModeFollowTheLink) {
  Tnc t;
  t.Type("conmode trans\rconnect PACSAT-12\r");
  t.sides.text.clear();
  SoftTncConnected(t.tnc);
  EXPECT_EQ(t.sides.text, "\r*** CONNECTED to PACSAT-12\r^");  // after the prompt's line
  EXPECT_EQ(t.tnc.mode, SoftTncMode::kTransparent);
  EXPECT_FALSE(t.tnc.carrier);
  ASSERT_TRUE(SoftTncCarrierRaised(t.tnc));
  t.Type(std::string("\x03\x00\r", 3));  // transparent: every byte is data, Ctrl-C too
  EXPECT_EQ(t.sides.sent, std::string("\x03\x00\r", 3));

  // A lost link drops the carrier at once; the notice comes when the radio gives it.
  t.sides.text.clear();
  SoftTncLinkDown(t.tnc, true);
  EXPECT_EQ(t.sides.text, "_");
  EXPECT_FALSE(t.tnc.carrier);
  EXPECT_EQ(t.tnc.mode, SoftTncMode::kCommand);
  SoftTncLostNotice(t.tnc);
  EXPECT_EQ(t.sides.text, "_*** retry count exceeded\r*** DISCONNECTED\rcmd:");

  // A call that fails, and one given up by "Disconn" before the answer.
  t.sides.text.clear();
  t.Type("c W1AW\r");
  SoftTncConnectFailed(t.tnc, "*** retry count exceeded");
  EXPECT_EQ(t.sides.text, "\rcmd:\r*** retry count exceeded\r*** DISCONNECTED\r");
  t.Type("c W1AW\rd\r");
  EXPECT_EQ(t.sides.disconnects, 1);
  EXPECT_EQ(t.tnc.link, SoftTncLinkPhase::kIdle);
  SoftTncConnected(t.tnc);  // too late: nothing changes
  EXPECT_EQ(t.tnc.link, SoftTncLinkPhase::kIdle);
  EXPECT_EQ(t.sides.text.find("CONNECTED to W1AW"), std::string::npos);
}

}  // namespace

// The faults a test can ask of the simulator, and that the world repeats itself from a seed.
#include <gtest/gtest.h>

#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "sim_harness.h"

namespace {

// Both the satellite's clock and the generated files are set from this fixed time, so no result
// depends on the clock of the machine that runs the test.
constexpr int64_t kNow = 700000000;

// The common starting point of the tests here. A test changes one or two settings on a copy, so a
// difference from the clean run comes from that change: seed, clock, rate and files are the same.
// The tests that compare whole streams rest on this.
SimConfig Base() {
  SimConfig config;
  config.seed = 9;
  config.satelliteClockSeconds = kNow;
  config.radioBitsPerSecond = 9600;
  // Packets are binary and can hold 0x11 and 0x13. With XON/XOFF flow those bytes would be taken
  // as flow control and the stream would no longer be the plain sum of its packets.
  config.softwareFlow = false;
  config.files = GenerateSimFiles(40, 3, kNow, "N0CALL");
  return config;
}

struct Session {
  std::vector<ReceivedByte> received;
  std::string withCarrier;   // bytes received while the carrier was up
  std::string afterCarrier;  // bytes received after it went
  std::vector<TestPacket> packets;
  uint32_t links = 0;
};

// Login, select all, three directory blocks, as a station would script them.
Session DirectorySession(const SimConfig& config) {
  // The results of the waits below are thrown away on purpose. With a fault set an answer may be
  // cut or garbled; the wait then runs out after 10 s of virtual time and the script goes on, so a
  // faulty run sends the same packets as a clean one, perhaps later. Callers that compare the two
  // therefore look at bytes and not at times.
  SimHarness sim(config);
  sim.EnterCommandMode();
  sim.SendLine("conmode trans");
  sim.SendLine("connect PACSAT-12");
  (void)sim.WaitForPacket(2, 10000);
  sim.SendPacket(16, SelectAll(0));
  (void)sim.WaitForPacket(17, 10000);
  for (int i = 0; i < 3; ++i) {
    sim.SendPacket(15, std::string(4, '\0'));
    (void)sim.WaitForPacket(1, 10000);
  }
  // Leaves time for what comes unasked after the last wait, such as the TNC's notice of a lost
  // link, which ends up in afterCarrier.
  sim.RunMs(3000);
  Session session;
  session.received = sim.received;
  // Tells bytes from before the link from bytes after it, since both have no carrier. Command
  // echoes and the connect text come before the first carrier byte and go into neither string.
  bool wasUp = false;
  for (const ReceivedByte& r : sim.received) {
    if (r.carrier) session.withCarrier += static_cast<char>(r.byte);
    if (wasUp && !r.carrier) session.afterCarrier += static_cast<char>(r.byte);
    wasUp = wasUp || r.carrier;
  }
  session.packets = sim.packets;
  session.links = sim.World().stats.links;
  return session;
}

// Where each packet of a clean session ends in its carrier stream.
std::vector<size_t> PacketEnds(const Session& session) {
  // A packet takes two head bytes and its info. The login response has 5 info bytes and ends at 7;
  // the select response has 2 and ends at 7 + 2 + 2 = 11. The fixed positions 5, 9 and 11 in the
  // tests below come from this sum, so they must change if either packet changes its length.
  std::vector<size_t> ends;
  size_t at = 0;
  for (const TestPacket& p : session.packets) ends.push_back(at += 2 + p.info.size());
  return ends;
}

TEST(SimFaults, CarrierLostAtByteN) {
  const Session clean = DirectorySession(Base());
  ASSERT_GE(clean.packets.size(), 6u);
  // The cases below take ends[1] as the start of a data packet, which holds if the third packet of
  // the clean session is one.
  ASSERT_EQ(clean.packets[2].type, 0);
  const std::vector<size_t> ends = PacketEnds(clean);
  // Zero means not found yet. It can't be a real end, because even a packet without info ends at 2
  // or later.
  size_t firstDataEnd = 0;
  for (size_t i = 0; i < clean.packets.size() && firstDataEnd == 0; ++i) {
    if (clean.packets[i].type == 1) firstDataEnd = ends[i];
  }
  ASSERT_GT(firstDataEnd, 0u);
  // With the login ending at 7 and the select response at 11, the positions are 1, 7, 12 and 43,
  // and then the end of the first directory block, which depends on the packet sizes of the seed.
  const struct {
    const char* name;
    size_t atByte;
  } cases[] = {
      {"inside the login header", 1},
      {"right after the login response", ends[0]},
      {"inside a data packet's header", ends[1] + 1},
      {"inside a file header", ends[1] + 2 + 30},
      {"just after a data end", firstDataEnd},
  };
  for (const auto& c : cases) {
    SimConfig config = Base();
    config.faults.carrierLoss = {{1, c.atByte}};
    const Session lost = DirectorySession(config);
    // The position is the number of bytes that still pass: with 7 the station gets bytes 0 to 6 of
    // the clean stream and not one more. The TNC's own notice must then follow without the
    // carrier.
    EXPECT_EQ(lost.withCarrier, clean.withCarrier.substr(0, c.atByte)) << c.name;
    EXPECT_NE(lost.afterCarrier.find("*** retry count exceeded\r*** DISCONNECTED\r"),
              std::string::npos)
        << c.name;
  }
}

// Carrier changes that reach the modem status late, as through a server that polls the lines:
// the login can come before the carrier, the TNC's notice of a lost link before its loss.
TEST(SimFaults, CarrierChangesReportedUpToTheLagLate) {
  // The delay of a report varies with the seed, so a single run need not show either effect. The
  // loop counts the runs that do, and one among the twelve is enough for the checks at the end.
  int loginBeforeCarrier = 0;
  int noticeWhileUp = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    SimConfig config = Base();
    config.seed = seed;
    config.loginDelayMs = 50;
    config.carrierReportLagMs = 1000;
    config.faults.carrierLoss = {{1, 9}};  // inside the select response
    SimHarness sim(config);
    sim.EnterCommandMode();
    sim.SendLine("conmode trans");
    sim.SendLine("connect PACSAT-12");
    // World().tnc.carrier is the true state of the link and sim.Carrier() is what the modem status
    // reports. The test takes the time of the first and then allows the second up to the 1000 ms
    // of carrierReportLagMs to follow.
    ASSERT_TRUE(sim.RunUntil([&] { return sim.World().tnc.carrier; }, 20000));
    const uint64_t upMs = sim.clock.NowMs();
    ASSERT_TRUE(sim.RunUntil([&] { return sim.Carrier(); }, 2000));
    EXPECT_LE(sim.clock.NowMs(), upMs + 1000);
    sim.RunMs(1000);
    // The loss is set at byte 9 and the login fills bytes 0 to 6, so the link holds until this
    // select is answered: two bytes of the response pass, then the link goes.
    sim.SendPacket(16, SelectAll(0));
    ASSERT_TRUE(sim.RunUntil([&] { return !sim.World().tnc.carrier; }, 10000));
    const uint64_t downMs = sim.clock.NowMs();
    ASSERT_TRUE(sim.RunUntil([&] { return !sim.Carrier(); }, 2000));
    EXPECT_LE(sim.clock.NowMs(), downMs + 1000);
    sim.RunMs(2000);
    std::string beforeCarrier;
    std::string whileUp;
    bool wasUp = false;
    for (const ReceivedByte& r : sim.received) {
      // The time check leaves out the echoes of the commands typed before the link was up. What
      // remains came over a link that existed but was not yet reported.
      if (!r.carrier && !wasUp && r.atMs >= upMs) beforeCarrier += static_cast<char>(r.byte);
      if (r.carrier) whileUp += static_cast<char>(r.byte);
      wasUp = wasUp || r.carrier;
    }
    // These two bytes are the head of the login response: an info length of 5, then type 2.
    if (beforeCarrier.find("\x05\x02") != std::string::npos) ++loginBeforeCarrier;
    if (whileUp.find("DISCONNECTED") != std::string::npos) ++noticeWhileUp;
  }
  EXPECT_GT(loginBeforeCarrier, 0);
  EXPECT_GT(noticeWhileUp, 0);
}

TEST(SimFaults, CarrierLossOnlyOnItsPass) {
  SimConfig config = Base();
  config.faults.carrierLoss = {{1, 5}};  // inside the login response
  SimHarness sim(config);
  sim.EnterCommandMode();
  sim.SendLine("conmode trans");
  sim.SendLine("connect PACSAT-12");
  // Waits for the simulator's count of lost links and not for a packet, because a login response
  // cut after 5 of its 7 bytes is never complete.
  ASSERT_TRUE(sim.RunUntil([&] { return sim.World().stats.linksLost == 1; }, 20000));
  EXPECT_FALSE(sim.Carrier());
  sim.RunMs(500);
  // No new escape to command mode is needed, as the TNC has dropped back to it with the lost link.
  // The half second before lets its notice come out first.
  sim.SendLine("connect PACSAT-12");
  ASSERT_TRUE(sim.WaitForPacket(2, 10000));
  sim.SendPacket(16, SelectAll(0));
  // The login and select responses make 11 bytes, so this pass goes well beyond byte 5. A fault
  // that fired again on the second link would have cut it.
  ASSERT_TRUE(sim.WaitForPacket(17, 10000));
  EXPECT_TRUE(sim.Carrier());
  EXPECT_EQ(sim.World().pass, 2);
}

TEST(SimFaults, GarbageInjectedAtByteN) {
  const Session clean = DirectorySession(Base());
  SimConfig config = Base();
  // The three numbers are the pass, the position and the count of bytes put in. Nothing of the
  // real stream is replaced: clean byte 11 must turn up at 11 + 8 = 19, and the total grows by 8.
  config.faults.garbage = {{1, 11, 8}};  // right after the select response
  const Session dirty = DirectorySession(config);
  ASSERT_EQ(dirty.withCarrier.size(), clean.withCarrier.size() + 8);
  EXPECT_EQ(dirty.withCarrier.substr(0, 11), clean.withCarrier.substr(0, 11));
  EXPECT_EQ(dirty.withCarrier.substr(19), clean.withCarrier.substr(11));
  EXPECT_NE(dirty.withCarrier.substr(11, 8), std::string(8, '\0'));
}

// Whether `small` is `large` with some of its bytes left out.
bool Subsequence(const std::string& small, const std::string& large) {
  // One pass is enough, since taking the earliest match leaves the most of `large` for the rest.
  // "AC" is found in "ABC", "CA" is not, and an empty `small` gives true.
  size_t at = 0;
  for (char c : large) {
    if (at < small.size() && small[at] == c) ++at;
  }
  return at == small.size();
}

size_t DifferingBytes(const std::string& a, const std::string& b) {
  size_t count = 0;
  // Stops at the end of the shorter string and doesn't count the surplus, so the callers check
  // first that the sizes are equal.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

TEST(SimFaults, ByteLostGarbledOrAddedAtItsPosition) {
  const Session clean = DirectorySession(Base());
  const std::string& c = clean.withCarrier;
  // The faults sit at 300 and 301, so the stream must reach well past them for the bytes behind
  // the fault to be compared too.
  ASSERT_GT(c.size(), 400u);
  SimConfig lost = Base();
  lost.faults.lostBytes = {{1, 300}};
  const std::string l = DirectorySession(lost).withCarrier;
  // Positions count from zero: byte 300 is missing, and byte 301 of the clean stream takes its
  // place.
  EXPECT_EQ(l, c.substr(0, 300) + c.substr(301));

  // Two lost in a row: the first lost byte has its position, so the next one is at 301.
  SimConfig twoLost = Base();
  twoLost.faults.lostBytes = {{1, 300}, {1, 301}};
  EXPECT_EQ(DirectorySession(twoLost).withCarrier, c.substr(0, 300) + c.substr(302));

  SimConfig garbled = Base();
  garbled.faults.garbledBytes = {{1, 300}};
  const std::string g = DirectorySession(garbled).withCarrier;
  ASSERT_EQ(g.size(), c.size());
  EXPECT_NE(g[300], c[300]);
  // A garbled byte must really differ from the one sent, and the bytes around it must stay as they
  // were.
  EXPECT_EQ(DifferingBytes(g, c), 1u);

  SimConfig added = Base();
  added.faults.garbage = {{1, 300, 1}};
  const std::string a = DirectorySession(added).withCarrier;
  ASSERT_EQ(a.size(), c.size() + 1);
  EXPECT_EQ(a.substr(0, 300) + a.substr(301), c);

  // A fault of another pass leaves this one alone.
  SimConfig otherPass = Base();
  otherPass.faults.lostBytes = {{2, 300}};
  otherPass.faults.garbledBytes = {{2, 300}};
  EXPECT_EQ(DirectorySession(otherPass).withCarrier, c);
}

// The bytes of a whole download as the line carries them to a scripted station.
struct DownloadStream {
  std::string withCarrier;
  SimStats stats;
};

DownloadStream DownloadSession(const SimConfig& config) {
  SimHarness sim(config);
  sim.EnterCommandMode();
  (void)sim.ConnectAndLogin();
  sim.SendPacket(
      8, LittleEndian(config.files[0].number, 4) + LittleEndian(0, 4) + std::string(1, '\0'));
  // Runs for a fixed time and doesn't wait for the data end, because a lost or garbled byte can
  // spoil that packet. Some 6000 bytes of 8 bits need at least 5 s at 9600 bits per second, so 30
  // s leaves ample room.
  sim.RunMs(30000);
  DownloadStream stream;
  for (const ReceivedByte& r : sim.received) {
    if (r.carrier) stream.withCarrier += static_cast<char>(r.byte);
  }
  stream.stats = sim.World().stats;
  return stream;
}

TEST(SimFaults, SeededByteRates) {
  SimConfig base = Base();
  // The added bytes vary (0x00, 0xDD, 0xBB and so on), so the subsequence checks mean something;
  // in a run of one repeated byte a swapped or moved byte would go unseen. The product stays below
  // 48 million and fits an int.
  for (int i = 0; i < 6000; ++i) base.files[0].body += static_cast<char>((i * 7919) >> 3);
  const std::string clean = DownloadSession(base).withCarrier;
  ASSERT_GT(clean.size(), 6000u);
  // 1 % of some 6000 bytes: about 60 of each kind.
  const auto plausible = [](uint64_t count) { return count >= 20 && count <= 150; };

  SimConfig lost = base;
  lost.faults.lostByteRate = 0.01;
  const DownloadStream l = DownloadSession(lost);
  EXPECT_TRUE(plausible(l.stats.lostBytes)) << l.stats.lostBytes;
  // Ties the simulator's own count to the stream: what arrived and what was counted as lost must
  // add up to the clean run exactly.
  EXPECT_EQ(l.withCarrier.size() + l.stats.lostBytes, clean.size());
  EXPECT_TRUE(Subsequence(l.withCarrier, clean));
  EXPECT_EQ(l.stats.garbledBytes + l.stats.addedBytes, 0u);

  SimConfig garbled = base;
  garbled.faults.garbledByteRate = 0.01;
  const DownloadStream g = DownloadSession(garbled);
  EXPECT_TRUE(plausible(g.stats.garbledBytes)) << g.stats.garbledBytes;
  ASSERT_EQ(g.withCarrier.size(), clean.size());
  EXPECT_EQ(DifferingBytes(g.withCarrier, clean), g.stats.garbledBytes);

  SimConfig added = base;
  added.faults.addedByteRate = 0.01;
  const DownloadStream a = DownloadSession(added);
  EXPECT_TRUE(plausible(a.stats.addedBytes)) << a.stats.addedBytes;
  EXPECT_EQ(a.withCarrier.size(), clean.size() + a.stats.addedBytes);
  // The arguments are the other way round than for lost bytes: here the clean stream must be found
  // inside the longer one.
  EXPECT_TRUE(Subsequence(clean, a.withCarrier));

  // The same seed gives the same faults.
  SimConfig all = base;
  all.faults.lostByteRate = all.faults.garbledByteRate = all.faults.addedByteRate = 0.01;
  const std::string once = DownloadSession(all).withCarrier;
  EXPECT_NE(once, clean);
  EXPECT_EQ(DownloadSession(all).withCarrier, once);
}

TEST(SimFaults, UnexpectedPacketAfterTheLogin) {
  // Type 8 is the station's own download command, so a server that sends it is out of turn.
  for (int type : {8, 20}) {
    SimConfig config = Base();
    config.faults.unexpectedPacketType = type;
    config.faults.unexpectedPacketInfo = "\x01\x02";
    SimHarness sim(config);
    sim.EnterCommandMode();
    ASSERT_TRUE(sim.ConnectAndLogin());
    sim.RunMs(1000);
    ASSERT_EQ(sim.packets.size(), 2u);
    EXPECT_EQ(sim.packets[1].type, type);
    EXPECT_EQ(sim.packets[1].info, "\x01\x02");
  }
}

TEST(SimFaults, SecondLoginResponse) {
  SimConfig config = Base();
  config.faults.secondLogin = true;
  config.faults.secondLoginDelayMs = 400;
  SimHarness sim(config);
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  ASSERT_TRUE(sim.WaitForPacket(2, 5000));
  ASSERT_EQ(sim.packets.size(), 2u);
  EXPECT_GE(sim.packets[1].atMs, sim.packets[0].atMs + 400);
}

TEST(SimFaults, ServerErrorsOnDemand) {
  // A row sets one fault and names the answer it must bring. In the pairs the first number is the
  // error code, which comes back as the single info byte (13 gives 0x0D); the second is the pass,
  // and 0 works here without naming one.
  const struct {
    const char* name;
    void (*set)(SimFaults&);
    uint8_t command;  // 8 download, 3 upload
    uint8_t answerType;
    std::string answer;
    bool sendData;  // upload data and data end after an upload go
  } cases[] = {
      {"download error",
       [](SimFaults& f) {
         f.downloadError = {3, 0};
       },
       8, 9, "\x03", false},
      {"upload refusal",
       [](SimFaults& f) {
         f.uploadRefusal = {13, 0};
       },
       3, 7, "\x0D", false},
      {"upload error at the command",
       [](SimFaults& f) {
         f.uploadError = {9, 0};
         f.uploadErrorAtCommand = true;
       },
       3, 5, "\x09", false},
      {"upload error at the data end",
       [](SimFaults& f) {
         f.uploadError = {3, 0};
       },
       3, 5, "\x03", true},
  };
  for (const auto& c : cases) {
    SimConfig config = Base();
    c.set(config.faults);
    SimHarness sim(config);
    sim.EnterCommandMode();
    ASSERT_TRUE(sim.ConnectAndLogin()) << c.name;
    const size_t files = sim.World().store.files.size();
    if (c.command == 8) {
      sim.SendPacket(
          8, LittleEndian(config.files[0].number, 4) + LittleEndian(0, 4) + std::string(1, '\0'));
    } else {
      // File number 0 asks for a new upload. The length of 10 matches the ten digits sent further
      // down, so an error at the data end comes from the fault and not from a wrong length.
      sim.SendPacket(3, LittleEndian(0, 4) + LittleEndian(10, 4));
    }
    if (c.sendData) {
      ASSERT_TRUE(sim.WaitForPacket(4, 10000)) << c.name;
      sim.SendPacket(0, "0123456789");
      sim.SendPacket(1, "");
    }
    ASSERT_TRUE(sim.WaitForPacket(c.answerType, 10000)) << c.name;
    EXPECT_EQ(sim.packets.back().info, c.answer) << c.name;
    // The counter is indexed by packet type, so this says that no data packet went out. The two
    // checks after it make sure that a failed upload leaves neither a partial nor a whole file
    // behind.
    EXPECT_EQ(sim.World().stats.packetsFromServer[0], 0u) << c.name;
    EXPECT_TRUE(sim.World().store.partialUploads.empty()) << c.name;
    EXPECT_EQ(sim.World().store.files.size(), files) << c.name;
  }
}

TEST(SimFaults, DownloadAborted) {
  for (uint32_t after : {0u, 100u}) {
    SimConfig config = Base();
    config.faults.downloadAbort = true;
    config.faults.downloadAbortAfterBytes = after;
    config.files[0].body = std::string(2000, 'd');
    SimHarness sim(config);
    sim.EnterCommandMode();
    ASSERT_TRUE(sim.ConnectAndLogin());
    sim.SendPacket(
        8, LittleEndian(config.files[0].number, 4) + LittleEndian(0, 4) + std::string(1, '\0'));
    ASSERT_TRUE(sim.WaitForPacket(10, 20000));
    std::string data;
    for (const TestPacket& p : sim.packets) {
      if (p.type == 0) data += p.info;
      EXPECT_NE(p.type, 1);
    }
    // The count of bytes before the abort starts at the file's header and not at its body. With
    // 100 the station holds the first 100 bytes of header and body together; with 0 it holds
    // nothing.
    EXPECT_EQ(data, FileContents(config.files[0]).substr(0, after));
  }
}

TEST(SimFaults, ServerFaultOnItsPassOnly) {
  SimConfig config = Base();
  config.faults.downloadError = {4, 2};
  SimHarness sim(config);
  sim.EnterCommandMode();
  const std::string command =
      LittleEndian(config.files[1].number, 4) + LittleEndian(0, 4) + std::string(1, '\0');
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 1) {
      ASSERT_TRUE(sim.ConnectAndLogin());
    } else {
      sim.SendLine("connect PACSAT-12");
      ASSERT_TRUE(sim.WaitForPacket(2, 10000));
    }
    sim.SendPacket(8, command);
    // Accepts the data end as well as the error, so a wrong outcome shows up at once in the check
    // below and not as a timeout. The last packet before the answer is the login response, type 2,
    // which can't end the wait early.
    ASSERT_TRUE(sim.RunUntil(
        [&] { return sim.packets.back().type == 1 || sim.packets.back().type == 9; }, 60000));
    EXPECT_EQ(sim.packets.back().type, pass == 1 ? 1 : 9);
    // Back to command mode first, or the TNC would send the text over the link as data. Waiting
    // for the carrier to go then makes the next connect start a new pass.
    sim.EnterCommandMode();
    sim.SendLine("Disconn");
    ASSERT_TRUE(sim.RunUntil([&] { return !sim.Carrier(); }, 5000));
  }
}

TEST(SimWorldRepeats, SameSeedSameBytesAtTheSameTimes) {
  const Session first = DirectorySession(Base());
  const Session second = DirectorySession(Base());
  ASSERT_EQ(first.received.size(), second.received.size());
  for (size_t i = 0; i < first.received.size(); ++i) {
    EXPECT_EQ(first.received[i].byte, second.received[i].byte) << i;
    // Times can be compared to the millisecond because the clock is virtual.
    EXPECT_EQ(first.received[i].atMs, second.received[i].atMs) << i;
  }
  SimConfig other = Base();
  other.seed = 10;
  const Session third = DirectorySession(other);
  std::vector<size_t> sizesFirst, sizesThird;
  for (const TestPacket& p : first.packets) sizesFirst.push_back(p.info.size());
  for (const TestPacket& p : third.packets) sizesThird.push_back(p.info.size());
  // Both runs have the same files, as Base() makes them from the same arguments. What the other
  // seed changes is how the data is cut into packets, so the lists of sizes must differ.
  EXPECT_NE(sizesFirst, sizesThird);
}

}  // namespace

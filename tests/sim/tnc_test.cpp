// The simulated TNC on virtual time: prompt, commands, flow control, monitor, connect and
// disconnect, busy and open.
#include <gtest/gtest.h>

#include "platform/serial_device.h"
#include "sim_harness.h"

namespace {

// Every test here starts from this config, with a fixed satellite clock and the other fields at
// their defaults, and then changes just the fields it is about.
SimConfig Quiet() {
  SimConfig config;
  config.satelliteClockSeconds = 700000000;
  return config;
}

// The four rows combine both line endings with echo on and off. Without echo only the typed "mon
// on" disappears from the answer; the line end before the reply stays.
TEST(SimTnc, CtrlCGivesThePromptAndABreakInCommandModeNothing) {
  const struct {
    bool crLf;
    bool echo;
    const char* afterBreak;
    const char* afterCommand;
  } cases[] = {
      {false, true, "\rcmd:", "mon on\rMONITOR was OFF\rcmd:"},
      {false, false, "\rcmd:", "\rMONITOR was OFF\rcmd:"},
      {true, true, "\r\ncmd:", "mon on\r\nMONITOR was OFF\r\ncmd:"},
      {true, false, "\r\ncmd:", "\r\nMONITOR was OFF\r\ncmd:"},
  };
  for (const auto& c : cases) {
    SimConfig config = Quiet();
    config.crLf = c.crLf;
    config.echo = c.echo;
    SimHarness sim(config);
    sim.EnterCommandMode();
    EXPECT_EQ(sim.Text(), c.afterBreak) << c.crLf << c.echo;
    // Set before sending, because Send advances the clock and the echo can arrive while it is
    // still running.
    sim.Mark();
    sim.SendLine("mon on");
    sim.RunMs(50);
    EXPECT_EQ(sim.TextSinceMark(), c.afterCommand) << c.crLf << c.echo;
    sim.Mark();
    sim.Send("\x03");
    sim.RunMs(20);
    EXPECT_EQ(sim.TextSinceMark(), std::string(c.crLf ? "\r\n" : "\r") + "cmd:");
    sim.Mark();
    // The break comes without a Ctrl-C, so any prompt seen here would have been caused by the
    // break itself.
    sim.Break();
    sim.RunMs(20);
    EXPECT_EQ(sim.TextSinceMark(), "");
  }
}

TEST(SimTnc, TakesTheStationsCommandRowsAbbreviatedAndInAnyCase) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  // Several rows set the same parameter, and the last one wins: CONMODE goes through trans, conver
  // and transp before "CONM TRANS" leaves it at TRANS. The settings are stored under full
  // upper-case names whatever the row's spelling.
  const char* rows[] = {"conmode trans",  "full on",    "cono of", "mon on",
                        "conmode conver", "full of",    "cono on", "mon of",
                        "conmode transp", "ful on",     "Disconn", "mycall N0CALL",
                        "txdelay 30",     "CONM TRANS", "MoN On"};
  for (const char* row : rows) sim.SendLine(row);
  sim.RunMs(100);
  EXPECT_EQ(sim.Text().find("?EH"), std::string::npos) << sim.Text();
  // Lines are logged as typed, one for each row, so index 11 is the twelfth row with its case
  // kept.
  EXPECT_EQ(sim.World().tnc.commandLines.size(), std::size(rows));
  EXPECT_EQ(sim.World().tnc.commandLines[11], "mycall N0CALL");
  EXPECT_EQ(sim.World().tnc.settings["CONMODE"], "TRANS");
  EXPECT_EQ(sim.World().tnc.settings["FULLDUP"], "ON");
  EXPECT_EQ(sim.World().tnc.settings["CONOK"], "ON");
  EXPECT_EQ(sim.World().tnc.settings["MYCALL"], "N0CALL");
  EXPECT_EQ(sim.World().tnc.settings["TXDELAY"], "30");
  EXPECT_EQ(sim.World().tnc.settings["MONITOR"], "ON");
}

TEST(SimTnc, AnswersUnknownCommandsAndBadValues) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  sim.Mark();
  sim.SendLine("frobnicate 3");
  sim.SendLine("mon maybe");
  sim.SendLine("txdelay lots");
  sim.SendLine("r");  // too short to name RETRY
  sim.RunMs(200);
  // An unknown name is answered with "?EH", a known one with a value it can't take with "?bad
  // parameter", and a new prompt follows either way.
  EXPECT_EQ(sim.TextSinceMark(),
            "frobnicate 3\r?EH\rcmd:mon maybe\r?bad parameter\rcmd:txdelay lots\r?bad parameter\r"
            "cmd:r\r?EH\rcmd:");
}

TEST(SimTnc, KissExitIsJunkFollowedByAPrompt) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  // The three bytes 0xC0 0xFF 0xC0 reach a TNC already in command mode as junk on its input line,
  // and the carriage return ends that line.
  sim.Send(std::string("\xC0", 1));
  sim.RunMs(10);
  sim.Send(std::string("\xFF", 1));
  sim.RunMs(10);
  sim.Send(std::string("\xC0", 1));
  sim.RunMs(10);
  sim.Send("\r");
  sim.RunMs(20);
  const std::string text = sim.Text();
  // Only the end of the text is checked, so the answer to the junk itself is left open. The
  // command that follows shows that none of the junk stays in the line.
  EXPECT_EQ(text.substr(text.size() - 4), "cmd:");
  sim.Mark();
  sim.SendLine("mon on");
  sim.RunMs(50);
  EXPECT_EQ(sim.TextSinceMark(), "mon on\rMONITOR was OFF\rcmd:");
}

TEST(SimTnc, BackspaceEditsTheLine) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  // The backspace removes the "x", so "mox", backspace, "n on" is taken as "mon on".
  sim.Send("mox\bn on\r");
  sim.RunMs(50);
  EXPECT_EQ(sim.World().tnc.commandLines.back(), "mon on");
  EXPECT_EQ(sim.World().tnc.settings["MONITOR"], "ON");
}

TEST(SimTnc, HoldsItsOutputWhileRtsIsDown) {
  SimHarness sim(Quiet());
  sim.device->SetModemControl(kMcrOut2);  // 0x08: DTR and RTS down, "stop sending"
  sim.EnterCommandMode();
  sim.RunMs(500);
  EXPECT_EQ(sim.Text(), "");
  // 0x0B is DTR, RTS and OUT2 together. The Ctrl-C was accepted while RTS was down, so its prompt
  // is waiting and comes out now.
  sim.device->SetModemControl(0x0B);
  sim.RunMs(20);
  EXPECT_EQ(sim.Text(), "\rcmd:");
}

TEST(SimTnc, XoffHoldsAndXonReleasesAndNeitherIsData) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  sim.SendLine("conmode trans");
  sim.RunMs(100);
  sim.Mark();
  // XOFF stops the TNC's output but not its input: the command sent next is taken, while its echo
  // and answer wait for XON. If either control byte were data, the last command line would not be
  // plain "mon on".
  sim.Send("\x13");
  sim.SendLine("mon on");
  sim.RunMs(200);
  EXPECT_EQ(sim.TextSinceMark(), "");
  sim.Send("\x11");
  sim.RunMs(50);
  EXPECT_EQ(sim.TextSinceMark(), "mon on\rMONITOR was OFF\rcmd:");
  EXPECT_EQ(sim.World().tnc.commandLines.back(), "mon on");
}

TEST(SimTnc, BytesRefusedByAFullRingAreOfferedAgain) {
  SimHarness sim(Quiet());
  // The harness now refuses every byte, as a full ring would, and logs none of them.
  sim.acceptBytes = false;
  sim.EnterCommandMode();
  sim.SendLine("mon on");
  sim.RunMs(300);
  EXPECT_EQ(sim.Text(), "");
  EXPECT_GT(sim.World().stats.refusedDeliveries, 0u);
  sim.acceptBytes = true;
  sim.RunMs(100);
  // The complete text in its order shows that refused bytes were neither lost nor delivered twice.
  EXPECT_EQ(sim.Text(), "\rcmd:mon on\rMONITOR was OFF\rcmd:");
}

TEST(SimTnc, MonitorShowsBeaconsOnlyWhileOn) {
  SimConfig config = Quiet();
  config.beaconIntervalMs = 5000;
  config.beaconTexts = {"PB: Empty", "PB: W1AW"};
  SimHarness sim(config);
  sim.EnterCommandMode();
  sim.RunMs(12000);
  EXPECT_EQ(sim.Text().find("PB:"), std::string::npos);
  sim.SendLine("mon on");
  sim.RunMs(100);
  sim.Mark();
  // At a 5 second interval, a 10 second window holds two beacons, one for each text.
  sim.RunMs(10000);
  EXPECT_EQ(sim.TextSinceMark(),
            "\rPACSAT-11>QST <UI>:\rPB: Empty\rPACSAT-11>QST <UI>:\rPB: W1AW\r");
}

TEST(SimTnc, ConnectMessageArrivesBeforeTheCarrier) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  sim.SendLine("conmode trans");
  sim.SendLine("connect PACSAT-12");
  ASSERT_TRUE(sim.RunUntil([&] { return sim.Carrier(); }, 5000));
  const std::string text = sim.Text();
  const std::string message = "*** CONNECTED to PACSAT-12\r";
  ASSERT_GE(text.size(), message.size());
  EXPECT_EQ(text.substr(text.size() - message.size()), message);
  // RunUntil stopped at the first sight of the carrier, so every byte received so far, the connect
  // message included, has to be marked as before it.
  for (const ReceivedByte& r : sim.received) EXPECT_FALSE(r.carrier);
  EXPECT_EQ(sim.World().tnc.mode, SoftTncMode::kTransparent);
  EXPECT_EQ(sim.World().stats.links, 1u);
}

TEST(SimTnc, FaultCarrierBeforeTheConnectMessage) {
  SimConfig config = Quiet();
  config.faults.connectMessageAfterCarrier = true;
  SimHarness sim(config);
  sim.EnterCommandMode();
  sim.SendLine("conmode trans");
  sim.SendLine("connect PACSAT-12");
  // Waits for the server's first type 2 packet, the login response, and then a second more for the
  // bytes still on their way to the station.
  ASSERT_TRUE(sim.RunUntil([&] { return sim.World().stats.packetsFromServer[2] == 1; }, 10000));
  sim.RunMs(1000);
  std::string withCarrier;
  for (const ReceivedByte& r : sim.received) {
    if (r.carrier) withCarrier += static_cast<char>(r.byte);
  }
  // A search with rfind from position 0 can match only at the start, so the message has to be the
  // very first thing received under the carrier.
  EXPECT_EQ(withCarrier.rfind("\r*** CONNECTED to PACSAT-12\r", 0), 0u) << withCarrier;
}

TEST(SimTnc, CarrierSenseCanBeInverted) {
  SimConfig config = Quiet();
  config.dcdInverted = true;
  SimHarness sim(config);
  // With no link the inverted carrier line reads as on, while CTS keeps its normal sense.
  EXPECT_TRUE(sim.device->ModemStatus() & kMsrDcd);
  EXPECT_TRUE(sim.device->ModemStatus() & kMsrCts);
  sim.EnterCommandMode();
  sim.SendLine("connect PACSAT-12");
  // Asks the TNC itself, since sim.Carrier() reads the inverted line and would be true before the
  // connect.
  ASSERT_TRUE(sim.RunUntil([&] { return sim.World().tnc.carrier; }, 5000));
  EXPECT_FALSE(sim.device->ModemStatus() & kMsrDcd);
}

TEST(SimTnc, BreakInTransparentModeKeepsTheLinkAndDisconnDropsIt) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  sim.Mark();
  sim.Break();
  EXPECT_TRUE(sim.Carrier());
  // From transparent mode the break alone brings the prompt, with no Ctrl-C, and the link stays up
  // behind it.
  EXPECT_EQ(sim.TextSinceMark(), "\rcmd:");
  sim.SendLine("Disconn");
  ASSERT_TRUE(sim.RunUntil([&] { return !sim.Carrier(); }, 5000));
  sim.RunMs(100);
  // The command gets its prompt at once; the disconnect message comes later, on a line of its own.
  EXPECT_EQ(sim.TextSinceMark(), "\rcmd:Disconn\rcmd:\r*** DISCONNECTED\r");
}

TEST(SimTnc, TransparentModePassesEveryByteUnchanged) {
  SimConfig config = Quiet();
  config.softwareFlow = false;  // with XFLOW off even 0x11 and 0x13 are data
  SimHarness sim(config);
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  // All 256 values in order, among them 0x03 and the carriage return, which would act as input
  // controls in command mode.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  sim.Send(all);
  sim.RunMs(20);
  EXPECT_EQ(sim.World().tnc.transparentBytes, all);
}

TEST(SimTnc, ConnectToAnotherCallFails) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  sim.Mark();
  sim.SendLine("c W1AW");
  sim.RunMs(20000);
  // "c" is enough to name the connect command. The prompt returns at once, and the failure is
  // reported after the retries, within the 20 seconds run above.
  EXPECT_EQ(sim.TextSinceMark(), "c W1AW\rcmd:\r*** retry count exceeded\r*** DISCONNECTED\r");
  EXPECT_EQ(sim.World().stats.failedConnects, 1u);
  EXPECT_FALSE(sim.Carrier());
}

TEST(SimTnc, BusyThenOpenThenConnect) {
  SimConfig config = Quiet();
  config.faults.busyConnects = 2;
  // The OPEN lines awaited below are shown only with the monitor on.
  config.monitor = true;
  SimHarness sim(config);
  sim.EnterCommandMode();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Marked in each round, so the OPEN line of the first attempt cannot end the wait of the
    // second.
    sim.Mark();
    sim.SendLine("connect PACSAT-12");
    ASSERT_TRUE(sim.RunUntil(
        [&] { return sim.TextSinceMark().find("\rOPEN ") != std::string::npos; }, 20000));
    const std::string text = sim.TextSinceMark();
    const size_t busy = text.find("*** PACSAT-12 BUSY\r");
    ASSERT_NE(busy, std::string::npos) << text;
    EXPECT_GT(text.find("\rOPEN "), busy);
    EXPECT_FALSE(sim.Carrier());
  }
  // The configured two busy answers are used up, so the third connect goes through.
  sim.SendLine("connect PACSAT-12");
  EXPECT_TRUE(sim.RunUntil([&] { return sim.Carrier(); }, 5000));
  EXPECT_EQ(sim.World().stats.busyAnswers, 2u);
}

TEST(SimTnc, OpenIsNotShownWithTheMonitorOff) {
  SimConfig config = Quiet();
  config.faults.busyConnects = 1;
  // OPEN is repeated every 5 seconds, so the 6 second window after the monitor is turned on has to
  // contain one.
  config.openRepeatMs = 5000;
  SimHarness sim(config);
  sim.EnterCommandMode();
  sim.SendLine("connect PACSAT-12");
  sim.RunMs(10000);
  EXPECT_EQ(sim.Text().find("OPEN "), std::string::npos);
  sim.SendLine("mon on");
  sim.Mark();
  sim.RunMs(6000);
  EXPECT_NE(sim.TextSinceMark().find("\rOPEN ABCD: \r"), std::string::npos);
}

TEST(SimTnc, SilentTncAnswersNothing) {
  SimConfig config = Quiet();
  config.faults.tncSilent = true;
  SimHarness sim(config);
  sim.EnterCommandMode();
  sim.SendLine("mon on");
  sim.SendLine("connect PACSAT-12");
  sim.RunMs(10000);
  EXPECT_EQ(sim.Text(), "");
  EXPECT_FALSE(sim.Carrier());
  // The silent TNC still records its input, which shows that the bytes arrived and only the
  // answers are missing. In the literal the escape ends at "m", which is no hex digit.
  EXPECT_EQ(sim.World().tnc.receivedBytes, "\x03mon on\rconnect PACSAT-12\r");
}

TEST(SimTnc, ConverseModeSendsLinesAndCtrlCReturns) {
  SimHarness sim(Quiet());
  sim.EnterCommandMode();
  // "k" switches to converse mode, so the next line is text to send and not a command.
  sim.SendLine("k");
  sim.SendLine("hello");
  sim.RunMs(50);
  sim.Mark();
  sim.Send("\x03");
  sim.RunMs(20);
  EXPECT_EQ(sim.TextSinceMark(), "\rcmd:");
  // The line is stored without its carriage return, and neither the "k" nor the Ctrl-C ends up in
  // it.
  EXPECT_EQ(sim.World().tnc.converseLines, std::vector<std::string>{"hello"});
  EXPECT_EQ(sim.World().tnc.mode, SoftTncMode::kCommand);
}

}  // namespace

/*
 * Runs the program in virtual time against a simulated TNC and satellite. A test fills in sim and
 * station and queues its keys first; RunStation then swaps the simulator in as serial device and
 * records a normal return, a ProgramExit or a timeout in fields the test can check. Key scripts
 * and the watcher both judge progress by the text on the screen.
 */
#include "support/scenario.h"

#include <fstream>

#include "console/command_keys.h"
#include "ftl0/session.h"
#include "platform/doubles/fake_process.h"
#include "screen/keys.h"
#include "shell/lifecycle.h"
#include "tnc/link_monitor.h"

namespace {
struct ScenarioTimeout {};
}  // namespace

void ScenarioFixture::SetUp() {
  PlatformFixture::SetUp();
  ResetProgramState();
  clock.SetEpochSeconds(kScenarioEpoch);
  sim.satelliteClockSeconds = kScenarioEpoch;
  sim.satelliteCallsign = "PACSAT-12";
  sim.stationCallsign = "N0CALL";
  // The station uses no XON/XOFF (FLOW=N), so the TNC passes 0x11 and 0x13 as data.
  sim.softwareFlow = false;
  // The splash screen waits for a key.
  terminal.PressAt(0, ' ');
  clock.AddActor(&watcher_);
}

void ScenarioFixture::LinkFieldWatcher::RunUntil(uint64_t) {
  // The prefix is 15 characters long; other screens would put unrelated text into the trace.
  if (ScreenRow(24).compare(0, 15, "FTL0 MicroSat: ") != 0) return;  // not the main screen
  std::string field = LinkField();
  if (trace_.empty() || trace_.back() != field) trace_.push_back(field);
}

void ScenarioFixture::TearDown() {
  clock.RemoveActor(&watcher_);
  // The clock belongs to the base fixture and outlives both actors, so neither may stay
  // registered. The device is null if RunStation was never called.
  if (device) clock.RemoveActor(device.get());
  ResetProgramState();
  PlatformFixture::TearDown();
}

void ScenarioFixture::WriteConfiguration() {
  std::ofstream out(folder + "/ORBLINK.CNF", std::ios::binary);
  // The command sections are inserted verbatim, so each needs its own final newline, or the end
  // marker joins its last command.
  out << "# written by the scenario\n"
      << "BAUD=" << station.baud << "\nDATABITS=8\nPARITY=N\nSTOPBITS=1\n"
      << "FLOW=" << station.flow << "\nPORT=$3F8\nIRQ=4\nSNOW=N\nDIRECTVIDEO=Y\n"
      << "DEVICE=SIM\nMYCALL=" << station.myCallsign << "\nCLOCKDIR=W\nCLOCKHOURS=0\n"
      << "SATELLITE=" << station.satellite << "\nDCD=" << station.dcd << "\nSORT=" << station.sort
      << "\n*** TOP_CMD_START\n"
      << station.startSection << "*** END_CMD_SETUP\n*** TOP_CMD_END\n"
      << station.endSection << "*** END_CMD_SETUP\n";
  configurationWritten = true;
}

void ScenarioFixture::RunStation(const std::vector<std::string>& arguments, uint64_t limitMs) {
  if (!configurationWritten) WriteConfiguration();
  clock.RemoveActor(&serial);
  device = std::make_unique<VirtualSimDevice>(clock, sim);
  clock.AddActor(device.get());
  gPlatform.serial = device.get();
  // The limit counts from the present virtual time, and throwing is what breaks out of a program
  // loop that would not end.
  clock.SetLimit(clock.NowMs() + limitMs, [] { throw ScenarioTimeout{}; });
  try {
    RunOrblink(arguments);
  } catch (const ProgramExit& exit) {
    exited = true;
    exitCode = exit.code;
  } catch (const ScenarioTimeout&) {
    failure = "the pass ran past its time limit";
    ADD_FAILURE() << failure << " at " << clock.NowMs() << " ms\n" << ScreenText();
  }
  // Lifted so that later clock movement cannot throw outside the try block.
  clock.SetLimit(kNever, nullptr);
  finalScreen = ScreenText();
}

bool ScenarioFixture::StationIdle() {
  return !ProgramBusy() && !gSession.directoryRequested && !gSession.downloadRequested &&
         !gSession.uploadRequested;
}

std::string ScenarioFixture::LinkField() {
  // Index 55 is screen column 56; the field keeps its padding, hence the two spaces after STANDBY
  // below.
  return ScreenRow(24).substr(55, 9);
}

void ScenarioFixture::QuitWhenIdle() {
  terminal.PressWhen([] { return StationIdle() && LinkField() == "STANDBY  "; }, keys::kAltX);
}

void ScenarioFixture::PressWhenLinkShows(const std::string& text, KeyCode key) {
  terminal.PressWhen([text] { return LinkField().compare(0, text.size(), text) == 0; }, key);
}

void ScenarioFixture::SnapshotWhen(std::function<bool()> condition) {
  terminal.DoWhen(std::move(condition), [this] { snapshots.push_back(ScreenText()); });
}

// Whole satellite passes through the simulator on virtual time: the program's own code
// (initialisation, StartUp, MainLoop until the exit key, ShutDown) with scripted keys, the
// simulated TNC and satellite as its serial device, in a fresh temporary station folder.
// A test fills `sim` (the world's config) and the station's settings, scripts its keys on
// `terminal`, calls RunStation() and then asserts on the screen, the folder and the world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_config.h"
#include "sim/virtual_device.h"
#include "support/platform_fixture.h"

// 2026-12-01 00:00:00, the PC clock and the satellite clock at virtual time 0.
constexpr int64_t kScenarioEpoch = 1796083200;

struct StationSettings {
  std::string baud = "9600";
  std::string flow = "N";
  std::string myCallsign = "N0CALL";
  std::string satellite = "PACSAT-12";
  std::string dcd = "L";
  std::string sort = "T";
  std::string startSection;  // TNC commands of the start-up section
  std::string endSection;    // and of the end section
};

class ScenarioFixture : public PlatformFixture {
 protected:
  // Looks at the screen whenever virtual time moves.
  class LinkFieldWatcher : public Actor {
   public:
    explicit LinkFieldWatcher(std::vector<std::string>& trace) : trace_(trace) {}
    uint64_t NextEventMs() override { return kNever; }
    void RunUntil(uint64_t) override;

   private:
    std::vector<std::string>& trace_;
  };

  void SetUp() override;
  void TearDown() override;

  // Writes ORBLINK.CNF from `station` (RunStation does it unless the test wrote its own).
  void WriteConfiguration();
  // Runs the program until it ends (normally, or through the fatal error screen). The script
  // must end with the exit key; a pass that goes on past `limitMs` of virtual time fails the
  // test.
  void RunStation(const std::vector<std::string>& arguments = {}, uint64_t limitMs = 3600000);

  SimWorld& World() { return device->World(); }

  // Script helpers: the exit key once the station is idle and the screen settled.
  void QuitWhenIdle();
  // Presses `key` once the link field (row 24, column 56) shows `text`.
  void PressWhenLinkShows(const std::string& text, KeyCode key);
  // A copy of the screen text each time `condition` first holds, in order.
  void SnapshotWhen(std::function<bool()> condition);
  // True while the program has no link and no connect pending and is in server mode.
  static bool StationIdle();
  static std::string LinkField();

  // Every text the link field (row 24, column 56) showed, in order, each time it changed.
  std::vector<std::string> linkFieldTrace;

  SimConfig sim;
  StationSettings station;
  std::unique_ptr<VirtualSimDevice> device;
  bool configurationWritten = false;
  bool exited = false;  // ended through the process's Exit (fatal error, signal)
  int exitCode = -1;
  std::vector<std::string> snapshots;
  std::string finalScreen;
  std::string failure;  // set when the pass ran past its limit

 private:
  LinkFieldWatcher watcher_{linkFieldTrace};
};

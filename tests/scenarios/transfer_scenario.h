// Whole passes of downloads and uploads through the simulator: a command key pressed each
// time the station is idle until the transfer is done (or a number of passes is used up),
// then the exit key; a look at the transfer files at every idle moment in between.
#pragma once

#include <functional>
#include <string>

#include "screen/keys.h"
#include "sim/pacsat_header.h"
#include "support/scenario.h"

inline SimFile SatelliteFile(uint32_t number, size_t bodySize, uint32_t seed) {
  SimFile file;
  file.number = number;
  file.name = "REPORT  ";
  file.extension = "TXT";
  file.source = "G0ABC";
  file.destination = "ALL";
  file.uploadTime = static_cast<uint32_t>(kScenarioEpoch - 3600);
  file.createTime = file.uploadTime;
  file.modifyTime = file.uploadTime;
  file.title = "Report";
  file.body = SeededBytes(bodySize, seed);
  return file;
}

class TransferScenario : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    // The station uses no flow control, so its TNC takes XON and XOFF as data: FTL0 packets
    // are binary.
    sim.softwareFlow = false;
  }
  // Presses `key` whenever the station is idle, at most `passes` times and until `done`
  // holds; then the exit key. `atIdle` runs at each idle moment, the first one included;
  // `afterKey` (with the pass, from 1) may script keys of the pass right after its key.
  void PressEachPass(
      KeyCode key, int passes, std::function<bool()> done, std::function<void()> atIdle = [] {},
      std::function<void(int)> afterKey = [](int) {}) {
    key_ = key;
    passesLeft_ = passes;
    passes_ = passes;
    done_ = std::move(done);
    atIdle_ = std::move(atIdle);
    afterKey_ = std::move(afterKey);
    terminal.DoWhen(IdleAgain, [this] { NextPass(); });
  }
  // The screen at each idle moment.
  std::vector<std::string> idleScreens;
  bool AnyIdleScreenShows(const std::string& text) const {
    for (const std::string& screen : idleScreens) {
      if (screen.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static bool IdleAgain() { return StationIdle() && LinkField() == "STANDBY  "; }
  void NextPass() {
    idleScreens.push_back(ScreenText());
    atIdle_();
    if (done_() || passesLeft_ == 0) {
      terminal.PressWhen([] { return true; }, keys::kAltX);
      return;
    }
    --passesLeft_;
    terminal.PressWhen([] { return true; }, key_);
    afterKey_(passes_ - passesLeft_);
    terminal.DoWhen([] { return !StationIdle(); }, [] {});
    terminal.DoWhen(IdleAgain, [this] { NextPass(); });
  }
  KeyCode key_ = 0;
  int passesLeft_ = 0;
  int passes_ = 0;
  std::function<void(int)> afterKey_;
  std::function<bool()> done_;
  std::function<void()> atIdle_;
};

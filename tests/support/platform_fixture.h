// A test with the platform's test doubles installed: virtual clock, scripted terminal, a
// temporary station folder behind FaultyFiles, the fake process and a fake serial device.
// The video memory starts blank; the folder is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/doubles/fake_process.h"
#include "platform/doubles/fake_serial_device.h"
#include "platform/doubles/faulty_files.h"
#include "platform/doubles/scripted_terminal.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/platform.h"

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files of the station folder, read and written behind the program's back.
  std::string ReadStationFile(const std::string& name) const;
  void WriteStationFile(const std::string& name, const std::string& content) const;
  bool StationFileExists(const std::string& name) const;

  std::string folder;
  VirtualClock clock;
  ScriptedTerminal terminal{clock};
  FaultyFiles* files = nullptr;  // owned by the fixture
  FakeProcess process;
  FakeSerialDevice serial{clock};

 private:
  std::unique_ptr<FaultyFiles> ownedFiles_;
};

// A fresh temporary directory; removed by RemoveTree.
std::string MakeTempFolder();
void RemoveTree(const std::string& folder);
// The shared fixtures folder, or empty when it is not there.
std::string SharedFixturesFolder();
std::string ReadWholeFile(const std::string& path);
// `size` bytes of every value, different for each seed, the same for the same seed.
std::string SeededBytes(size_t size, uint32_t seed);

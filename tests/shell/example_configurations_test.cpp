// The configurations in examples/ (installed for users to copy) read as the station reads
// them: every one of the sixteen settings there and usable, the start section turning the
// TNC's echo off and the end section turning it back on.
#include <gtest/gtest.h>

#include <filesystem>

#include "serial/serial_device_choice.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "support/platform_fixture.h"

namespace {

class ExampleConfigurationTest : public PlatformFixture {
 protected:
  void TearDown() override {
    ResetSettings();
    PlatformFixture::TearDown();
  }
};

TEST_F(ExampleConfigurationTest, EveryExampleIsAUsableConfiguration) {
  int examples = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(ORBLINK_SOURCE_DIR) + "/examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".CNF")) continue;
    SCOPED_TRACE(name);
    ++examples;
    const std::string text = ReadWholeFile(entry.path().string());
    WriteStationFile("ORBLINK.CNF", text);
    ASSERT_TRUE(ReadSettings());
    for (int position = 1; position <= 16; ++position) {
      EXPECT_TRUE(gSettings.present[position]) << "setting " << position;
    }
    EXPECT_EQ(CheckSettings(), "");
    EXPECT_EQ(gSettings.baudRate, 9600);
    EXPECT_EQ(gSettings.myCallsign, "N0CALL");
    EXPECT_EQ(gSettings.satelliteCallsign, "PACSAT-12");
    EXPECT_TRUE(gSettings.connectedOnDcd);
    EXPECT_FALSE(gSettings.sortBySize);
    const size_t start = text.find("\n*** TOP_CMD_START\n");
    const size_t end = text.find("\n*** TOP_CMD_END\n");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(text.substr(start, end - start).find("\necho off\n"), std::string::npos);
    EXPECT_NE(text.substr(end).find("\necho on\n"), std::string::npos);
    if (name != "ORBLINK-SIM.CNF") {
      EXPECT_EQ(gSettings.flowControl, 'H');
      EXPECT_EQ(ChooseDevice(gSettings.serialDevice, gSettings.portAddress).name, "/dev/ttyUSB0");
    }
  }
  EXPECT_EQ(examples, 4) << "TNC-2 clones, KPC-3, Kenwood, the simulator";
}

}  // namespace

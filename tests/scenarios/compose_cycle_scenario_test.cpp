// A station folder's whole cycle with a composed message: `orblink compose` makes the .OUT,
// F3 uploads it and the simulated server, which checks uploaded headers as a real one does,
// takes it; F1 lists it; F2 downloads it by the number the server gave; `orblink show` prints
// the body that was composed.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/subcommands.h"
#include "store/directory_entry.h"
#include "store/file_check.h"
#include "transfer_scenario.h"

namespace {

class ComposeCycle : public TransferScenario {
 protected:
  // A subcommand run in the station folder, as `orblink ARGUMENTS` there would run it.
  std::string Command(const std::vector<std::string>& arguments, const std::string& input,
                      int& code) {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandIo io{in, out, err, false, kScenarioEpoch};
    code = RunCommandLine(arguments, Subcommands(), io);
    return out.str() + err.str();
  }
};

TEST_F(ComposeCycle, AComposedMessageIsTakenListedDownloadedAndShown) {
  WriteConfiguration();
  WriteStationFile("ORTIME.ALL", "00000000\r\n");
  sim.nextFileNumber = 0x2C1;
  const std::string body = "Greetings from N0CALL.\r\nThe pass was a good one.\r\n";
  int code = -1;
  std::string output =
      Command({"compose", "--title", "Cycle test", "--to", "G0ABC", "--gzip"}, body, code);
  ASSERT_EQ(code, 0) << output;
  ASSERT_EQ(output, "MSG1.OUT\n");

  const auto idle = [] { return StationIdle() && LinkField() == "STANDBY  "; };
  const auto busy = [] { return !StationIdle(); };
  terminal.PressWhen(idle, keys::kF3);
  terminal.DoWhen(busy, [] {});
  terminal.PressWhen(idle, keys::kF1);
  terminal.PressWhenShown("[A]ll, [B]ulletin", 'A');
  terminal.DoWhen(busy, [] {});
  terminal.PressWhen(idle, keys::kF2);
  terminal.TypeWhenShown("Enter file number: 0x", "2c1\r");
  terminal.DoWhen(busy, [] {});
  QuitWhenIdle();
  RunStation();
  ASSERT_TRUE(failure.empty());

  EXPECT_EQ(World().stats.uploadsCompleted, 1u) << "the server took the composed header";
  EXPECT_TRUE(StationFileExists("2C1.UL"));
  std::vector<DirectoryEntry> listed;
  const std::string records = ReadStationFile("PACSAT.DIR");
  for (size_t at = 0; at + kDirectoryEntrySize <= records.size(); at += kDirectoryEntrySize) {
    DirectoryEntry entry;
    DecodeDirectoryEntry(reinterpret_cast<const uint8_t*>(records.data() + at), entry);
    listed.push_back(entry);
  }
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].fileNumber, 0x2C1);
  EXPECT_EQ(listed[0].title, "Cycle test");
  EXPECT_EQ(listed[0].source, "N0CALL");
  EXPECT_EQ(listed[0].destination, "G0ABC");

  const std::string downloaded = ReadStationFile("2C1.DL");
  EXPECT_EQ(CheckWholeFile(downloaded).verdict, FileVerdict::kSound);
  output = Command({"show", folder + "/2C1.DL"}, "", code);
  EXPECT_EQ(code, 0) << output;
  for (const char* part :
       {"  0x01 file number         0x0002C1\n", "  0x22 title               \"Cycle test\"\n",
        "  0x19 compression type    3 (gzip)\n", "The file is whole and sound.\n",
        "----\nGreetings from N0CALL.\nThe pass was a good one.\n----\n"}) {
    EXPECT_NE(output.find(part), std::string::npos) << part << "\n" << output;
  }
}

}  // namespace

// orblink(1) describes every subcommand of the program's table, so a command added without its
// manual entry is found.
#include <gtest/gtest.h>

#include "cli/subcommands.h"
#include "support/platform_fixture.h"

namespace {

TEST(ManualPage, DescribesEverySubcommand) {
  const std::string page = ReadWholeFile(ORBLINK_SOURCE_DIR "/docs/orblink.1");
  ASSERT_FALSE(page.empty());
  const size_t commands = page.find("\n.SH COMMANDS\n");
  ASSERT_NE(commands, std::string::npos);
  const std::string section = page.substr(commands, page.find("\n.SH ", commands + 1) - commands);
  for (const Subcommand& command : Subcommands()) {
    EXPECT_NE(section.find("\n.TP\n.B " + std::string(command.name) + " "), std::string::npos)
        << command.name;
    EXPECT_NE(page.find(".B orblink " + std::string(command.name)), std::string::npos)
        << command.name << " in the synopsis";
  }
}

}  // namespace

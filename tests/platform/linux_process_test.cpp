#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/linux/linux_platform.h"

namespace {

TEST(LinuxProcess, RunsChildProgramsAndGivesTheirStatus) {
  auto process = MakeLinuxProcess();
  EXPECT_EQ(process->RunProgram("/bin/sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(process->RunProgram("sh", {"-c", "test \"$0\" = sh"}), 0);  // found on the PATH
  EXPECT_EQ(process->RunProgram("/nonexistent/command", {}), -1);
  // The child gets SIGINT back in its usual state although this program ignores it.
  EXPECT_EQ(process->RunProgram("/bin/sh", {"-c", "kill -INT $$; exit 0"}), 128 + SIGINT);
}

TEST(LinuxProcess, ReadsTheEnvironment) {
  auto process = MakeLinuxProcess();
  setenv("ORBLINK_TEST_VALUE", "C:\\COMMAND.COM", 1);
  std::string value;
  EXPECT_TRUE(process->GetEnv("ORBLINK_TEST_VALUE", value));
  EXPECT_EQ(value, "C:\\COMMAND.COM");
  unsetenv("ORBLINK_TEST_VALUE");
  EXPECT_FALSE(process->GetEnv("ORBLINK_TEST_VALUE", value));
}

TEST(LinuxProcess, ExitGivesTheCodeAndWritesTheExitNotice) {
  int error[2];
  ASSERT_EQ(pipe(error), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(error[1], STDERR_FILENO);
    auto process = MakeLinuxProcess();
    process->SetExitNotice("/dev/ttyS0: No such file or directory");
    process->Exit(5);
  }
  close(error[1]);
  std::string written;
  char buffer[256];
  for (ssize_t n; (n = read(error[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);
  close(error[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_EQ(written, "/dev/ttyS0: No such file or directory\n");
}

// SIGINT and SIGPIPE leave the program running; SIGTERM and SIGHUP are only counted and wake
// the main thread.
TEST(LinuxProcess, SignalsAreTurnedIntoATerminationRequest) {
  auto process = MakeLinuxProcess();
  auto clock = MakeRealClock();
  raise(SIGINT);
  raise(SIGPIPE);
  EXPECT_EQ(process->TerminationSignals(), 0);
  raise(SIGTERM);
  EXPECT_EQ(process->TerminationSignals(), 1);
  raise(SIGHUP);
  EXPECT_EQ(process->TerminationSignals(), 2);
  auto start = std::chrono::steady_clock::now();
  clock->IdleWait(60000);  // the signal's wake ends it at once
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace

// The process of tests: a private environment, recorded program runs, an end that unwinds to
// the test instead of leaving the process, and a termination signal a test can raise.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/process.h"

// Thrown by FakeProcess::Exit; the harness catches it where the program would have ended.
struct ProgramExit {
  int code;
};

class FakeProcess : public Process {
 public:
  bool GetEnv(const std::string& name, std::string& value) override;
  int RunProgram(const std::string& program, const std::vector<std::string>& arguments) override;
  [[noreturn]] void Exit(int code) override;
  int TerminationSignals() override { return terminationSignals; }

  std::map<std::string, std::string> environment;
  struct Run {
    std::string program;
    std::vector<std::string> arguments;
  };
  std::vector<Run> runs;
  int runResult = 0;
  int terminationSignals = 0;
};

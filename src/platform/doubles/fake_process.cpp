/*
 * Answers environment lookups from a map, records each program run and returns a preset result,
 * and ends the program by throwing ProgramExit.
 */
#include "platform/doubles/fake_process.h"

bool FakeProcess::GetEnv(const std::string& name, std::string& value) {
  auto found = environment.find(name);
  if (found == environment.end()) return false;
  value = found->second;
  return true;
}

int FakeProcess::RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  runs.push_back({program, arguments});
  return runResult;
}

void FakeProcess::Exit(int code) {
  throw ProgramExit{code};
}

// The process: environment, running a child program, the end, and termination signals.
#pragma once

#include <string>
#include <vector>

class Process {
 public:
  virtual ~Process() = default;
  virtual bool GetEnv(const std::string& name, std::string& value) = 0;
  // Runs `program` with `arguments` and waits for it; the caller has handed the terminal back.
  // The result is the child's exit status, or -1 when it could not be started.
  virtual int RunProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
  [[noreturn]] virtual void Exit(int code) = 0;
  // How many SIGTERM and SIGHUP signals have arrived.
  virtual int TerminationSignals() = 0;
  // One plain line for standard error, written after the terminal is restored at the end.
  virtual void SetExitNotice(const std::string& notice) { exitNotice_ = notice; }
  const std::string& ExitNotice() const { return exitNotice_; }

 protected:
  std::string exitNotice_;
};

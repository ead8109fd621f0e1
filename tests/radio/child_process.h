// A program the real-radio tests start beside the station: its own folder and HOME, its
// output to a log file, optionally a pipe to its standard input; ended with SIGTERM (SIGKILL
// after a grace) when the record goes.
#pragma once

#include <string>
#include <vector>

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when it could not be started.
  [[nodiscard]] bool Start(const std::vector<std::string>& arguments, const std::string& folder,
                           const std::string& log, bool withInput = false);
  void Input(const std::string& text) const;
  bool Running() const;
  void Stop();

 private:
  int pid_ = -1;
  int input_ = -1;
};

// A TCP and UDP port below 49152 (Dire Wolf replaces higher ones) that nobody uses now.
int FreePort();

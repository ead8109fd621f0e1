// A small TNC on a pseudo-terminal: the program opens the slave side by its path, a thread on
// the master side records every byte that arrives and answers "\rcmd:" after every CR and
// after every Ctrl-C, as a TNC-2 in command mode does. Nothing is echoed.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class PtyTnc {
 public:
  PtyTnc();
  ~PtyTnc();
  PtyTnc(const PtyTnc&) = delete;
  PtyTnc& operator=(const PtyTnc&) = delete;

  bool ready() const { return master_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }

  // Everything received so far.
  std::string Received() const;
  // A silent TNC takes bytes and answers nothing, as one that has hung.
  void SetSilent(bool silent) { silent_.store(silent); }

 private:
  void Serve();

  int master_ = -1;
  int slave_ = -1;  // kept open, so the master never sees a hang-up between the program's opens
  std::string slavePath_;
  mutable std::mutex mutex_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::thread thread_;
};

// Bytes shown readably for failure messages: printable characters as they are, the others as
// <CR>, <^C>, <C0> and the like.
std::string ShowBytes(const std::string& bytes);

// The process: environment, child programs, the end, and the termination signals. SIGTERM and
// SIGHUP are only counted and wake the main thread; the program ends the safe way from its next
// wait (CheckTermination), at once on the second. SIGINT and SIGPIPE are ignored.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/linux_platform.h"
#include "platform/linux/wake_pipe.h"

extern char** environ;

namespace {

std::atomic<int> gTerminationSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnTerminationSignal(int) {
  gTerminationSignals.fetch_add(1);
  SignalWakePipe();
}

void InstallSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, nullptr);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

class LinuxProcess : public Process {
 public:
  explicit LinuxProcess(bool stationSignals) {
    if (!stationSignals) return;
    // No request can be older than the handlers: before them, SIGTERM would have ended us.
    gTerminationSignals.store(0);
    OpenWakePipe();
    InstallSignals();
  }

  bool GetEnv(const std::string& name, std::string& value) override {
    const char* found = ::getenv(name.c_str());
    if (found == nullptr) return false;
    value = found;
    return true;
  }

  int RunProgram(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child gets the signals this program ignores or catches back in their usual state.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGPIPE, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t child;
    int failed = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return -1;

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  // The terminal is restored first, so that the exit notice stands below the last screen.
  [[noreturn]] void Exit(int code) override {
    EndTerminal();
    if (!exitNotice_.empty()) std::fprintf(stderr, "%s\n", exitNotice_.c_str());
    std::fflush(stderr);
    std::exit(code);
  }

  int TerminationSignals() override { return gTerminationSignals.load(); }
};

}  // namespace

std::unique_ptr<Process> MakeLinuxProcess(bool stationSignals) {
  return std::make_unique<LinuxProcess>(stationSignals);
}

/*
 * Runs a program as a child process, feeds it text through a pipe, then ends and reaps it; also
 * picks ports for such programs. Start records the child in pid_ and the pipe's write end in
 * input_, and the other methods act on these, with -1 meaning there is nothing to act on.
 */
#include "child_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

ChildProcess::~ChildProcess() {
  Stop();
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& log, bool withInput) {
  int pipeEnds[2] = {-1, -1};
  // Close-on-exec keeps the write end out of started programs; a copy held there would hide the
  // end of input from the reader.
  if (withInput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    // The parent has already returned true by now, so a failure here shows only as exit status
    // 127.
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::setenv("HOME", folder.c_str(), 1);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::dup2(withInput ? pipeEnds[0] : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  if (withInput) {
    ::close(pipeEnds[0]);
    input_ = pipeEnds[1];
  }
  return true;
}

void ChildProcess::Input(const std::string& text) const {
  if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
}

bool ChildProcess::Running() const {
  return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

void ChildProcess::Stop() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // 300 waits of 10 ms: about 3 s before SIGKILL.
  for (int waited = 0; waited < 300; ++waited) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int FreePort() {
  static std::mt19937 random(static_cast<unsigned>(::getpid()));
  // A probed port is free again at once, so remembering it stops a second call from returning it
  // before its program binds.
  static std::set<int> given;
  for (int attempt = 0; attempt < 200; ++attempt) {
    // 20000 to 39999; a draw of 45001 gives 25001.
    const int port = 20000 + static_cast<int>(random() % 20000);
    bool free = given.insert(port).second;
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
      const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      free = free && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
    }
    if (free) return port;
  }
  return 0;
}

/*
 * Drives a private tmux server by running the tmux command once for each request, and turns
 * captured panes into rows of characters that can be addressed by column. Requests go through Run,
 * which adds the object's own socket name and collects output, errors and exit status. Start has
 * to come before the capture, key and resize calls, since they address the session it creates. It
 * also sets the width to which captured rows are padded, which Resize updates. The destructor ends
 * the server and removes its socket file.
 */
#include "tmux_server.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// One fixed name is enough, because every TmuxServer has a socket and so a server of its own.
const char kSession[] = "orblink";

std::atomic<int> gServerCount{0};

// The environment for tmux, without what would tie it to a tmux server the tests run in.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // rfind from position 0 matches only at the start. The equals sign keeps other variables whose
    // names merely begin with TMUX.
    if (text.rfind("TMUX=", 0) == 0 || text.rfind("TMUX_PANE=", 0) == 0) continue;
    entries.push_back(text);
  }
  return entries;
}

// Reads both pipes to their end, whichever fills first.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
  // Both are watched at once: if only one were read, tmux could block on the other when it filled
  // up and neither would reach its end.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hangup also sets revents, so the read below still happens and returns the 0 that marks
      // the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll ignores negative descriptors, so a finished pipe drops out while the other keeps
        // its index, which decides between output and errors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::u32string FromUtf8(const std::string& text) {
  std::u32string result;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The first byte tells how many follow. For "─", bytes E2 94 80, two follow: E2 leaves 2,
    // adding 94 gives 0x94, and adding 80 gives 0x2500. Each code becomes one element, so an index
    // is a screen column as long as no character is wide or combining.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // The second test stops a sequence cut off by the end of the text from reading past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    result += code;
    i += static_cast<size_t>(extra) + 1;
  }
  return result;
}

std::string ToUtf8(const std::u32string& text) {
  // The reverse of FromUtf8, with the length chosen by value: 0x2500 lies below 0x10000 and
  // becomes the three bytes E2 94 80 again, so results compare equal to UTF-8 literals in the
  // tests.
  std::string result;
  for (char32_t c : text) {
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | (c >> 12));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (c >> 18));
      result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

std::string PaneText::At(int column, int row, int length) const {
  // Columns and rows count from 1. A place outside the pane gives an empty string, not blanks, so
  // callers can tell the two apart.
  if (row < 1 || row > static_cast<int>(rows.size()) || column < 1) return "";
  const std::u32string& line = rows[static_cast<size_t>(row - 1)];
  if (static_cast<size_t>(column - 1) >= line.size()) return "";
  // The length counts characters, not bytes; a negative one takes the rest of the row, and one
  // that is too long is cut at the row's end.
  return ToUtf8(line.substr(static_cast<size_t>(column - 1),
                            length < 0 ? std::u32string::npos : static_cast<size_t>(length)));
}

std::string PaneText::Row(int row) const {
  // Captured rows are padded with blanks to the pane's width; they are dropped here so that a row
  // compares with plain text.
  std::string text = At(1, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool PaneText::Contains(const std::string& text) const {
  return FindRow(text) != 0;
}

int PaneText::FindRow(const std::string& text) const {
  for (size_t row = 0; row < rows.size(); ++row) {
    // Rows are reported from 1, which leaves 0 free to mean "not found", as Contains relies on.
    if (ToUtf8(rows[row]).find(text) != std::string::npos) return static_cast<int>(row) + 1;
  }
  return 0;
}

std::string PaneText::Dump() const {
  std::string text;
  for (size_t row = 0; row < rows.size(); ++row) {
    char number[32];
    std::snprintf(number, sizeof number, "%2zu|", row + 1);
    text += number + Row(static_cast<int>(row) + 1) + "\n";
  }
  return text;
}

TmuxServer::TmuxServer() {
  // The process id separates test processes running side by side, the counter the servers within
  // one process. Nothing is started yet.
  socket_ = "orblink-test-" + std::to_string(::getpid()) + "-" + std::to_string(++gServerCount);
}

TmuxServer::~TmuxServer() {
  // An object that never reached Start, such as the probe in Installed, has no server to end.
  if (!started_) return;
  Run({"kill-server"});
  // tmux leaves its socket file behind.
  if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
}

bool TmuxServer::Installed() {
  TmuxResult result;
  TmuxServer probe;
  result = probe.Run({"-V"});
  // The output is checked as well as the status, so a tmux that could not be run, and printed
  // nothing, counts as not installed.
  return result.status == 0 && result.output.rfind("tmux", 0) == 0;
}

TmuxResult TmuxServer::Run(const std::vector<std::string>& arguments) const {
  TmuxResult result;
  // -L selects the private socket, -f /dev/null keeps the user's tmux configuration out, and -u
  // makes tmux use UTF-8 whatever the locale says.
  std::vector<std::string> words = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in `words`, which must not change or go away before the
  // spawn. The same holds for `environment`.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = TmuxEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  // Close-on-exec leaves the child only the copies made as descriptors 1 and 2. A stray write end
  // in a process that lives on would keep ReadBoth from ever seeing the end.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t child;
  // posix_spawnp returns the error number itself, which is why strerror gets `failed` and not
  // errno.
  int failed = posix_spawnp(&child, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (failed == 0) {
    // The pipes are emptied before waitpid, since a child blocked on a full pipe would never exit.
    // The parent's own write ends are closed by now, or the end would not come.
    ReadBoth(out[0], err[0], result.output, result.errors);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A tmux ended by a signal has no exit status and gets -1, so it cannot pass for success.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    result.errors = std::strerror(failed);
  }
  ::close(out[0]);
  ::close(err[0]);
  return result;
}

bool TmuxServer::Start(const std::string& command, const std::string& folder, int width, int height,
                       bool keepLiveScreen, std::string& problem) {
  // The options are set before the session exists, so the program's first output already
  // meets them. No status line: the pane is the whole window.
  std::vector<std::string> arguments = {"start-server", ";",   "set-option", "-g",
                                        "status",       "off", ";"};
  if (keepLiveScreen) {
    // A full-screen program then draws on the normal screen, whose content stays after the program
    // leaves it.
    arguments.insert(arguments.end(), {"set-option", "-g", "alternate-screen", "off", ";"});
  }
  // The session is detached because there is no terminal to attach it to, so its size comes from
  // -x and -y.
  arguments.insert(arguments.end(),
                   {"new-session", "-d", "-s", kSession, "-x", std::to_string(width), "-y",
                    std::to_string(height), "-c", folder, command});
  // Set before the command runs, so that the destructor also cleans up after a start that failed
  // halfway.
  started_ = true;
  width_ = width;
  TmuxResult result = Run(arguments);
  if (result.status != 0) {
    problem = "tmux did not start: " + result.errors;
    return false;
  }
  std::string path = Run({"display-message", "-p", "#{socket_path}"}).output;
  if (!path.empty() && path.back() == '\n') path.pop_back();
  // The path is kept only if it ends in this object's socket name, since the destructor deletes
  // the file it names.
  if (path.ends_with("/" + socket_)) socketPath_ = path;
  TmuxResult size = Run({"display-message", "-p", "-t", kSession, "#{pane_width}x#{pane_height}"});
  std::string expected = std::to_string(width) + "x" + std::to_string(height) + "\n";
  // Tests address fixed columns and rows, so a pane of another size is refused here. For 80 by 25
  // tmux must answer "80x25" and a newline.
  if (size.output != expected) {
    problem = "the pane is " + size.output + " instead of " + expected;
    return false;
  }
  return true;
}

std::string TmuxServer::CaptureRaw(bool escapes) const {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", kSession};
  // -e keeps colours and attributes as escape sequences, -N the blanks at the ends of rows.
  if (escapes) arguments.insert(arguments.end(), {"-e", "-N"});
  return Run(arguments).output;
}

namespace {

PaneText SplitRows(const std::string& text, int width) {
  PaneText pane;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::u32string row = FromUtf8(text.substr(start, end - start));
    // A plain capture lacks trailing blanks, so they are put back: "ab" at width 5 becomes "ab"
    // and three blanks. An empty line becomes a blank row, and the final newline adds no row.
    if (row.size() < static_cast<size_t>(width))
      row.append(static_cast<size_t>(width) - row.size(), U' ');
    pane.rows.push_back(row);
    start = end + 1;
  }
  return pane;
}

}  // namespace

PaneText TmuxServer::Capture() const {
  return SplitRows(CaptureRaw(false), width_);
}

PaneText TmuxServer::CaptureHistory() const {
  // -S - starts at the oldest line of the history and -E - ends at the bottom of the screen, so
  // row 1 is not the top of the visible pane once lines have scrolled off.
  return SplitRows(Run({"capture-pane", "-p", "-t", kSession, "-S", "-", "-E", "-"}).output,
                   width_);
}

std::string TmuxServer::CaptureHistoryRaw() const {
  return Run({"capture-pane", "-p", "-e", "-N", "-t", kSession, "-S", "-", "-E", "-"}).output;
}

bool TmuxServer::SendKeys(const std::vector<std::string>& keys) const {
  for (const std::string& key : keys) {
    // Each key is a request of its own and may be a tmux name such as F2, Space or M-x. After a
    // failure the keys before it have already been sent.
    if (Run({"send-keys", "-t", kSession, key}).status != 0) return false;
  }
  return true;
}

bool TmuxServer::Type(const std::string& text) const {
  // -l sends the text literally: "Enter" arrives as five letters, not as the key.
  return Run({"send-keys", "-t", kSession, "-l", text}).status == 0;
}

bool TmuxServer::Resize(int width, int height) {
  // Later captures pad their rows to this new width. The window is resized because its single pane
  // fills it, with no status line.
  width_ = width;
  return Run({"resize-window", "-t", kSession, "-x", std::to_string(width), "-y",
              std::to_string(height)})
             .status == 0;
}

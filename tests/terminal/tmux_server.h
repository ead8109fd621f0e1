// A tmux server of the test's own (its own socket, never the default server), holding one
// session of one pane in which the program runs. The server is killed when the object goes.
#pragma once

#include <string>
#include <vector>

// What a tmux command printed and how it ended.
struct TmuxResult {
  int status = -1;
  std::string output;
  std::string errors;
};

// The rows of a pane as text, each padded with spaces to the pane's width. Columns and rows
// count from 1, as on the program's screen.
struct PaneText {
  std::vector<std::u32string> rows;

  // The characters from `column` on, `length` of them (or up to the row's end), as UTF-8.
  std::string At(int column, int row, int length = -1) const;
  // The whole row, trailing spaces removed, as UTF-8.
  std::string Row(int row) const;
  // True when some row holds `text`.
  bool Contains(const std::string& text) const;
  // The first row holding `text`, or 0.
  int FindRow(const std::string& text) const;
  // All rows, numbered, for failure messages.
  std::string Dump() const;
};

std::u32string FromUtf8(const std::string& text);
std::string ToUtf8(const std::u32string& text);

class TmuxServer {
 public:
  TmuxServer();
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  static bool Installed();

  // Starts the server with a detached session of exactly `width` × `height` running
  // `command` (given to /bin/sh) in `folder`. With `keepLiveScreen` the pane ignores the
  // terminal's alternate screen, so that what a program drew stays in the pane's history
  // after it has ended, at its rows.
  bool Start(const std::string& command, const std::string& folder, int width, int height,
             bool keepLiveScreen, std::string& problem);

  // The visible pane; with `escapes` each cell's colours as escape sequences.
  std::string CaptureRaw(bool escapes) const;
  PaneText Capture() const;
  // The pane's history and visible rows together, oldest first.
  PaneText CaptureHistory() const;
  // The same with each cell's colours as escape sequences.
  std::string CaptureHistoryRaw() const;

  // tmux key names (M-h, F1, Enter, C-c, ...), each sent as one key.
  bool SendKeys(const std::vector<std::string>& keys) const;
  // Text typed character by character.
  bool Type(const std::string& text) const;
  bool Resize(int width, int height);

  const std::string& socket() const { return socket_; }

 private:
  TmuxResult Run(const std::vector<std::string>& arguments) const;

  std::string socket_;
  std::string socketPath_;  // removed with the server
  bool started_ = false;
  int width_ = 80;
};

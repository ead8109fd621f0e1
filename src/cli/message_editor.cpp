// The editor's setting may hold arguments ("emacs -nw"), so the shell reads it as mail programs
// let it; the file's name goes to the shell as a positional parameter ("$1") and is never
// part of the command text.
#include "cli/message_editor.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "cli/user_files.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;

std::string EditorSetting() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    std::string value;
    if (gPlatform.process->GetEnv(name, value) && !value.empty()) return value;
  }
  return "";
}

// A new file only this user can read, in the temporary folder; empty when none could be made.
std::string CreatePrivateFile() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  if (error) return "";
  uint64_t seed =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    char name[40];
    std::snprintf(name, sizeof name, "orblink-message-%08x.txt", static_cast<unsigned>(seed >> 32));
    const fs::path path = folder / name;
    // "x": created here or not at all, never a file someone else put in the way.
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (file == nullptr) {
      if (errno == EEXIST) continue;
      return "";
    }
    std::fclose(file);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
    return path.string();
  }
  return "";
}

}  // namespace

bool EditMessage(std::string& body, std::string& error) {
  const std::string editor = EditorSetting();
  if (editor.empty()) {
    error = "standard input is a terminal and neither VISUAL nor EDITOR is set; give a FILE";
    return false;
  }
  const std::string path = CreatePrivateFile();
  if (path.empty()) {
    error = "cannot make a temporary file for the editor";
    return false;
  }
  const int status =
      gPlatform.process->RunProgram("/bin/sh", {"-c", editor + " \"$1\"", "orblink", path});
  const bool read = ReadUserFile(path, body, error);
  std::error_code ignored;
  fs::remove(path, ignored);
  if (status != 0) {
    error = status < 0 ? "the editor (" + editor + ") could not be run"
                       : "the editor (" + editor + ") ended with status " + std::to_string(status) +
                             "; nothing made";
    return false;
  }
  return read;
}

/*
 * Builds one set of platform doubles on the first StartFuzzStation and reuses it for every later
 * input in the process. Each call empties the scratch folder, points gPlatform at the doubles,
 * resets the program's state and opens the port, so an input starts from the same station. The
 * file helpers work directly on the scratch folder, past the program's own file layer. They and
 * the accessors need StartFuzzStation to have run, since they use gFuzz unchecked.
 */
#include "fuzz_station.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/main_screen.h"
#include "platform/doubles/fake_process.h"
#include "platform/doubles/scripted_terminal.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/linux/linux_platform.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"
#include "support/station_settings.h"

namespace fs = std::filesystem;

namespace {

// The clock stands before the terminal and the serial device because both are constructed with it.
// `files` is a pointer because it needs the folder, which is made later.
struct FuzzPlatform {
  std::string folder;
  VirtualClock clock;
  ScriptedTerminal terminal{clock};
  FakeProcess process;
  FakeSerialDevice serial{clock};
  std::unique_ptr<FaultyFiles> files;
};

FuzzPlatform* gFuzz = nullptr;

// Runs as an exit handler, so errors go into `ignored` instead of being thrown.
void RemoveFolder() {
  std::error_code ignored;
  if (gFuzz != nullptr) fs::remove_all(gFuzz->folder, ignored);
}

std::string MakeScratchFolder() {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "orblink-fuzz-XXXXXX").string();
  // mkdtemp writes the unique name over the six X's in place, so `pattern` is the folder's path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("orblink fuzz: no scratch folder");
    std::abort();
  }
  return pattern;
}

}  // namespace

void StartFuzzStation() {
  if (gFuzz == nullptr) {
    gFuzz = new FuzzPlatform;
    gFuzz->folder = MakeScratchFolder();
    gFuzz->files = std::make_unique<FaultyFiles>(MakeStationFolder(gFuzz->folder));
    gFuzz->clock.AddActor(&gFuzz->terminal);
    gFuzz->clock.AddActor(&gFuzz->serial);
    std::atexit(RemoveFolder);
  }
  for (const auto& entry : fs::directory_iterator(gFuzz->folder)) fs::remove_all(entry.path());
  FuzzPlatform& f = *gFuzz;
  f.serial.log.clear();
  f.serial.SetModemStatus(kMsrCts);
  f.files->freeBytes = -1;
  // A fresh Platform drops whatever an earlier input left in it; the doubles must be in place
  // before the program's start-up code below uses them.
  gPlatform = Platform{};
  gPlatform.terminal = &f.terminal;
  gPlatform.clock = &f.clock;
  gPlatform.files = f.files.get();
  gPlatform.process = &f.process;
  gPlatform.serial = &f.serial;
  ResetVideoMemory();
  ResetProgramState();
  InitialiseProgram();
  SetTerminationHandler(nullptr);
  // The test settings come after InitialiseProgram, so they are the ones in force when the port is
  // opened.
  UseTestStationSettings();
  if (!PortPresent()) std::abort();
  OpenPort();
  DrawMainScreen(kMainKeyBar, true);
  // Cleared a second time, so that nothing sent while the port was opened counts as output of the
  // input under test.
  f.serial.log.clear();
}

// A missing file reads as an empty string; callers that must tell the two apart use
// FuzzFileExists.
std::string ReadFuzzFile(const std::string& name) {
  std::ifstream in(gFuzz->folder + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFuzzFile(const std::string& name, const std::string& content) {
  std::ofstream out(gFuzz->folder + "/" + name, std::ios::binary);
  out << content;
}

bool FuzzFileExists(const std::string& name) {
  return fs::exists(gFuzz->folder + "/" + name);
}

// The names come in the order the directory gives them, which is unspecified.
std::vector<std::string> FuzzFileNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(gFuzz->folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

FakeSerialDevice& FuzzSerial() {
  return gFuzz->serial;
}

ScriptedTerminal& FuzzTerminal() {
  return gFuzz->terminal;
}

FaultyFiles& FuzzFiles() {
  return *gFuzz->files;
}

void FuzzCheckFailed(const char* file, int line, const char* condition, const std::string& what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, condition, what.c_str());
  std::abort();
}

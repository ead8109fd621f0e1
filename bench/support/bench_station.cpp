/*
 * Sets up and tears down a working station on test doubles, with two helpers for files in its
 * folder. The constructor fills the global gPlatform before it resets and initialises the program,
 * so two stations cannot be in use at once. Either early return leaves ready false.
 */
#include "support/bench_station.h"

#include <filesystem>
#include <fstream>

#include "console/main_screen.h"
#include "platform/linux/linux_platform.h"
#include "platform/video.h"
#include "serial/serial_port.h"
#include "shell/lifecycle.h"
#include "shell/settings.h"
#include "support/platform_fixture.h"
#include "support/station_fixture.h"

BenchStation::BenchStation() {
  folder = MakeTempFolder();
  if (folder.empty()) return;
  files = MakeStationFolder(folder);
  clock.AddActor(&terminal);
  clock.AddActor(&serial);
  gPlatform = Platform{};
  gPlatform.terminal = &terminal;
  gPlatform.clock = &clock;
  gPlatform.files = files.get();
  gPlatform.process = &process;
  gPlatform.serial = &serial;
  ResetVideoMemory();
  ResetProgramState();
  InitialiseProgram();
  SetTerminationHandler(nullptr);
  UseTestStationSettings();
  if (!PortPresent()) return;
  OpenPort();
  DrawMainScreen(kMainKeyBar, true);
  ready = true;
}

// The records are reset while gPlatform still points at the doubles, and the folder is removed
// only after the file layer made over it is gone.
BenchStation::~BenchStation() {
  ResetProgramState();
  gPlatform = Platform{};
  SetTerminationHandler(nullptr);
  files.reset();
  RemoveTree(folder);
}

void WriteFileIn(const std::string& folder, const std::string& name, const std::string& content) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out << content;
}

long long FileSizeIn(const std::string& folder, const std::string& name) {
  std::error_code error;
  auto size = std::filesystem::file_size(folder + "/" + name, error);
  // The error_code overload does not throw, so any failure becomes -1.
  return error ? -1 : static_cast<long long>(size);
}

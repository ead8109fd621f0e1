// A station for the benchmarks, the state a StationFixture test starts from but without
// GoogleTest: virtual clock, scripted terminal, fake process and fake serial device, and a
// real temporary station folder on disk (the program's own file layer, no fault injection).
// Every global record is reset, the program initialised, ORBLINK-like settings (9600 8N1, no
// flow control, N0CALL, PACSAT-12), the port open on the fake device and the main screen drawn.
// The folder is removed and the records reset when the station goes.
#pragma once

#include <memory>
#include <string>

#include "platform/doubles/fake_process.h"
#include "platform/doubles/fake_serial_device.h"
#include "platform/doubles/scripted_terminal.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/files.h"

struct BenchStation {
  BenchStation();
  ~BenchStation();
  BenchStation(const BenchStation&) = delete;
  BenchStation& operator=(const BenchStation&) = delete;

  // True when the folder was made and the port opened.
  bool ready = false;
  std::string folder;
  VirtualClock clock;
  ScriptedTerminal terminal{clock};
  std::unique_ptr<Files> files;
  FakeProcess process;
  FakeSerialDevice serial{clock};
};

// Writes `content` to `folder`/`name`, replacing the file.
void WriteFileIn(const std::string& folder, const std::string& name, const std::string& content);
// The size of `folder`/`name` in bytes, or -1 when there is no such file.
long long FileSizeIn(const std::string& folder, const std::string& name);

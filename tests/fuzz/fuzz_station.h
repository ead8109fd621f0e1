// The program's state for one fuzz input: the platform's test doubles (virtual clock, scripted
// terminal, fake process and serial device) over a scratch station folder (in memory where
// /dev/shm is there, removed at exit), every global record reset, the station's settings, the
// serial port open on the fake device and the main screen drawn. Each call of
// StartFuzzStation empties the folder and starts afresh.
#pragma once

#include <string>
#include <vector>

#include "platform/doubles/fake_serial_device.h"
#include "platform/doubles/faulty_files.h"
#include "platform/doubles/scripted_terminal.h"

void StartFuzzStation();

std::string ReadFuzzFile(const std::string& name);
void WriteFuzzFile(const std::string& name, const std::string& content);
bool FuzzFileExists(const std::string& name);
std::vector<std::string> FuzzFileNames();

FakeSerialDevice& FuzzSerial();
ScriptedTerminal& FuzzTerminal();
FaultyFiles& FuzzFiles();

// Stops the fuzzer with a message when a check fails: libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what) \
  ((condition) ? (void)0 : FuzzCheckFailed(__FILE__, __LINE__, #condition, what))
[[noreturn]] void FuzzCheckFailed(const char* file, int line, const char* condition,
                                  const std::string& what);

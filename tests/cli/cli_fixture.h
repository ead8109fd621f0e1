// A station folder for the subcommands on the platform doubles: ORBLINK.CNF with a callsign,
// a satellite and a sort order, the satellite's directory file written from entries, files
// outside the folder as a user's FILE arguments name them, and a subcommand run in-process
// with its output and exit code kept.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "store/directory_entry.h"
#include "store/time_conv.h"
#include "support/platform_fixture.h"

// 2026-12-01 00:00:00 UTC, the time the subcommands are run at.
constexpr int64_t kCliNow = 1796083200;

// A directory entry from G3ABC, uploaded at noon on a day of November 2026.
inline DirectoryEntry Entry(int32_t number, const std::string& to, const std::string& title,
                            int day, int32_t size = 1000) {
  DirectoryEntry entry;
  entry.fileNumber = number;
  entry.fileSize = size;
  entry.destination = to;
  entry.source = "G3ABC";
  entry.uploadTime = SecondsFromDate(2026, 11, day, 12, 0, 0);
  entry.title = title;
  entry.downloadCount = 2;
  return entry;
}

struct CommandResult {
  int code = -1;
  std::string out;
  std::string err;
};

class CliFixture : public PlatformFixture {
 protected:
  void TearDown() override {
    RemoveTree(outside_);
    PlatformFixture::TearDown();
  }
  // ORBLINK.CNF with its sixteen settings; an empty callsign leaves MYCALL without a value.
  void WriteConfiguration(const std::string& myCallsign = "N0CALL",
                          const std::string& satellite = "PACSAT-12",
                          const std::string& sort = "T") {
    WriteStationFile("ORBLINK.CNF",
                     "BAUD=9600\nDATABITS=8\nPARITY=N\nSTOPBITS=1\nFLOW=H\n"
                     "PORT=$3F8\nIRQ=4\nSNOW=N\nDIRECTVIDEO=Y\nDEVICE=SIM\n"
                     "MYCALL=" +
                         myCallsign +
                         "\nCLOCKDIR=W\nCLOCKHOURS=0\n"
                         "SATELLITE=" +
                         satellite + "\nDCD=L\nSORT=" + sort + "\n");
  }
  void WriteDirectory(const std::string& name, const std::vector<DirectoryEntry>& entries) {
    std::string bytes;
    for (const DirectoryEntry& entry : entries) {
      uint8_t record[kDirectoryEntrySize];
      EncodeDirectoryEntry(entry, record);
      bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    WriteStationFile(name, bytes);
  }
  // A file outside the station folder.
  std::string WriteOutsideFile(const std::string& name, const std::string& content) {
    if (outside_.empty()) outside_ = MakeTempFolder();
    const std::string path = outside_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // The whole command line `orblink COMMAND ARGUMENTS...`; its output in `out` and `err`.
  int Run(const std::string& command, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), command);
    const CommandResult result = RunLine(arguments);
    out = result.out;
    err = result.err;
    return result.code;
  }
  // A whole command line, as the program runs it, with `input` for standard input, at `now`.
  CommandResult RunLine(const std::vector<std::string>& arguments, const std::string& input = "",
                        bool inputIsTerminal = false, int64_t now = kCliNow) {
    std::istringstream in(input);
    std::ostringstream o, e;
    CommandIo io{in, o, e, inputIsTerminal, now};
    CommandResult result;
    result.code = RunCommandLine(arguments, Subcommands(), io);
    result.out = o.str();
    result.err = e.str();
    return result;
  }
  std::string out;
  std::string err;

 private:
  std::string outside_;
};

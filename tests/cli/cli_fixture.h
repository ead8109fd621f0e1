// The subcommands run in-process on the platform doubles: a temporary station folder, the fake
// process's environment and program runs, string streams for standard input and output.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "support/platform_fixture.h"

// 2026-12-01 00:00:00 UTC.
constexpr int64_t kCliNow = 1796083200;

struct CommandResult {
  int code = -1;
  std::string out;
  std::string err;
};

class CliTest : public PlatformFixture {
 protected:
  // ORBLINK.CNF with its sixteen settings; MYCALL as given (none at all when empty).
  void WriteConfiguration(const std::string& myCallsign = "N0CALL") {
    WriteStationFile("ORBLINK.CNF",
                     "BAUD=9600\nDATABITS=8\nPARITY=N\nSTOPBITS=1\nFLOW=N\nPORT=$3F8\nIRQ=4\n"
                     "SNOW=N\nDIRECTVIDEO=Y\nDEVICE=SIM\nMYCALL=" +
                         myCallsign +
                         "\nCLOCKDIR=W\nCLOCKHOURS=0\nSATELLITE=PACSAT-12\nDCD=L\nSORT=T\n");
  }
  CommandResult Run(const std::vector<std::string>& arguments, const std::string& input = "",
                    bool inputIsTerminal = false) {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandIo io{in, out, err, inputIsTerminal, kCliNow};
    CommandResult result;
    result.code = RunCommandLine(arguments, Subcommands(), io);
    result.out = out.str();
    result.err = err.str();
    return result;
  }
  // A file outside the station folder, as a user's FILE argument names one.
  std::string WriteOutsideFile(const std::string& name, const std::string& content) {
    if (outside_.empty()) outside_ = MakeTempFolder();
    const std::string path = outside_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  void TearDown() override {
    RemoveTree(outside_);
    PlatformFixture::TearDown();
  }

 private:
  std::string outside_;
};

// A station folder for the subcommands: ORBLINK.CNF with a callsign, a satellite and a sort
// order, the satellite's directory file written from entries, and a subcommand run with its
// output and exit code kept.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "store/directory_entry.h"
#include "store/time_conv.h"
#include "support/platform_fixture.h"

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

class CliFixture : public PlatformFixture {
 protected:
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
  int Run(const std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>&
              command,
          const std::vector<std::string>& arguments) {
    std::ostringstream o, e;
    const int code = command(arguments, o, e);
    out = o.str();
    err = e.str();
    return code;
  }
  std::string out;
  std::string err;
};

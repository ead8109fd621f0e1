/*
 * Compares the station's folder with what the simulated satellite holds and with the files the
 * operator wrote, and reports each disagreement as a violation with a kind and a detail. The
 * folder is read once into a map by file name, which the checks of downloads, uploads and the
 * directory then share. They append to the caller's list and change neither the folder nor the
 * satellite. A partial download that goes wrong inside a range the caller marked as spoiled by the
 * line is not a violation; its name goes into a separate set.
 */
#include "soak_checks.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "sim/pacsat_header.h"
#include "store/file_header.h"
#include "support/platform_fixture.h"

namespace {

// PACSAT.DIR is a plain row of records of this size, each beginning with its file number in four
// little-endian bytes.
constexpr size_t kRecordSize = 74;

struct FolderFile {
  std::string base;
  std::string extension;
  std::string content;
};

// The map is ordered by full name, so violations come out in the same order whatever order the
// file system lists the folder in.
std::map<std::string, FolderFile> ReadFolder(const std::string& folder) {
  std::map<std::string, FolderFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const size_t dot = name.find('.');
    FolderFile file;
    // Splits at the first dot. Without a dot the whole name becomes the base and the extension
    // stays empty.
    file.base = name.substr(0, dot);
    file.extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    file.content = ReadWholeFile(entry.path().string());
    files[name] = file;
  }
  return files;
}

bool ParseHex(const std::string& text, uint32_t& number) {
  // Eight hex digits are the most that fit in 32 bits, so the sum below cannot overflow.
  if (text.empty() || text.size() > 8) return false;
  number = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
    if (digit < 0) return false;
    // "2C1" goes 2, then 2 * 16 + 12 = 44, then 44 * 16 + 1 = 705. After a bad digit the number is
    // left half built, so callers must look at the result first.
    number = number * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

// Matches by value, so "2C1" and "000002C1" find the same file. The pointer leads into the world's
// own list and is null when the base is not hex or no file has that number.
const SimFile* SatelliteFile(const SimWorld& world, const std::string& base) {
  uint32_t number = 0;
  if (!ParseHex(base, number)) return nullptr;
  for (const SimFile& file : world.store.files) {
    if (file.number == number) return &file;
  }
  return nullptr;
}

// An empty part counts as a prefix, and so does a part equal to the whole.
bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// An uploaded file as the satellite holds it keeps the operator's body; its header has the
// server's items.
size_t FirstDifference(const std::string& a, const std::string& b) {
  // Limits the comparison to the shorter string, as std::mismatch would otherwise read past the
  // end of b. When one string is a prefix of the other the answer is the shorter length: "ab"
  // against "abcd" gives 2.
  const size_t common = std::min(a.size(), b.size());
  return static_cast<size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<long>(common), b.begin()).first - a.begin());
}

bool HoldsOperatorBody(const SoakCheckInput& input, const std::string& body) {
  return std::any_of(input.operatorFiles.begin(), input.operatorFiles.end(),
                     [&](const SoakFile& f) {
                       // Only the bytes after the operator's own header are compared. A file whose
                       // header does not decode completely matches nothing.
                       const DecodedHeader decoded = DecodeFileHeader(f.content);
                       return decoded.status == HeaderStatus::kComplete &&
                              f.content.substr(decoded.length) == body;
                     });
}

// Header and body must both match, which suits files in the station's folder, where the server's
// items are not expected.
bool HoldsOperatorFile(const SoakCheckInput& input, const std::string& content) {
  return std::any_of(input.operatorFiles.begin(), input.operatorFiles.end(),
                     [&](const SoakFile& f) { return f.content == content; });
}

// Ranges include their start but not their end: with {100, 200}, bytes 100 and 199 are spoiled and
// byte 200 is not.
bool SpoiledAt(const SoakCheckInput& input, uint32_t number, uint64_t at) {
  auto ranges = input.spoiledRanges.find(number);
  if (ranges == input.spoiledRanges.end()) return false;
  return std::any_of(ranges->second.begin(), ranges->second.end(),
                     [&](const auto& range) { return range.first <= at && at < range.second; });
}

void CheckDownloads(const SoakCheckInput& input, const std::map<std::string, FolderFile>& files,
                    std::vector<SoakViolation>& violations,
                    std::set<std::string>& spoiledPartials) {
  const SimWorld& world = *input.world;
  for (const auto& [name, file] : files) {
    if (file.extension != "PDL" && file.extension != "DL") continue;
    const SimFile* satellite = SatelliteFile(world, file.base);
    if (satellite == nullptr) {
      // An empty file under an unknown number is tolerated, since it holds no wrong bytes.
      if (!file.content.empty())
        violations.push_back({"unknown-transfer", name + " names no file"});
      continue;
    }
    const std::string contents = FileContents(*satellite);
    const size_t size = file.content.size();
    if (file.extension == "DL") {
      // A finished download must equal the satellite's file byte for byte; spoiled ranges are no
      // excuse here, unlike for a partial one.
      if (file.content != contents) {
        violations.push_back(
            {"dl-differs", name + " of " + std::to_string(size) + " bytes differs from byte " +
                               std::to_string(FirstDifference(file.content, contents)) +
                               " (satellite's file " + std::to_string(contents.size()) + ")"});
      }
      continue;
    }
    if (IsPrefix(file.content, contents)) continue;
    // Only the first wrong byte decides whether the line is to blame. For a partial longer than
    // the satellite's file but otherwise equal, that is the satellite file's length.
    const size_t wrongAt = FirstDifference(file.content, contents);
    if (SpoiledAt(input, satellite->number, wrongAt)) {
      // A set of names, so a partial that stays spoiled over several checks is counted once.
      spoiledPartials.insert(name);
      continue;
    }
    violations.push_back({"pdl-not-prefix", name + " of " + std::to_string(size) +
                                                " bytes differs from byte " +
                                                std::to_string(wrongAt) + " (satellite's file " +
                                                std::to_string(contents.size()) + ")"});
  }
}

void CheckOperatorFiles(const SoakCheckInput& input, const std::map<std::string, FolderFile>& files,
                        std::vector<SoakViolation>& violations) {
  for (const SoakFile& own : input.operatorFiles) {
    const bool isUpload = own.name.size() > 4 && own.name.substr(own.name.size() - 4) == ".OUT";
    if (!isUpload) {
      // Files that are not uploads never change name, so they must still be found under their own
      // with the same content.
      auto found = files.find(own.name);
      if (found == files.end() || found->second.content != own.content) {
        violations.push_back({"operator-file-lost", own.name + " is gone or changed"});
      }
      continue;
    }
    // An upload moves through names; its bytes must be under one of them.
    const bool kept = std::any_of(files.begin(), files.end(),
                                  [&](const auto& f) { return f.second.content == own.content; });
    if (!kept) {
      violations.push_back({"operator-file-lost", own.name + " (" +
                                                      std::to_string(own.content.size()) +
                                                      " bytes) is under no name any more"});
    }
  }
  const SimWorld& world = *input.world;
  for (const auto& [name, file] : files) {
    const std::string& e = file.extension;
    if (e != "OUT" && e != "PUL" && e != "UL" && e != "XUL") continue;
    // Catches a file cut short or altered on its way through the upload names, which the loop
    // above would miss if a good copy existed elsewhere.
    if (!HoldsOperatorFile(input, file.content)) {
      violations.push_back({"upload-file-changed", name + " holds none of the operator's files"});
      continue;
    }
    uint32_t number = 0;
    // Only a PUL file with a hex base can be paired with a partial upload on the server.
    if (e != "PUL" || !ParseHex(file.base, number)) continue;
    for (const SimPartialUpload& partial : world.store.partialUploads) {
      // The server may hold fewer bytes than the station, but those it has must be the start of
      // this file.
      if (partial.number == number && !IsPrefix(partial.bytes, file.content)) {
        violations.push_back(
            {"pul-server-not-prefix", "the server's " + std::to_string(partial.bytes.size()) +
                                          " bytes of " + name + " are not its prefix"});
      }
    }
  }
  for (const SimFile& held : world.store.files) {
    // Files the satellite had from the beginning are not uploads and have no operator file to
    // match.
    if (std::find(input.initialNumbers.begin(), input.initialNumbers.end(), held.number) !=
        input.initialNumbers.end()) {
      continue;
    }
    if (!HoldsOperatorBody(input, held.body)) {
      violations.push_back({"server-upload-corrupt", "the satellite's uploaded file " +
                                                         std::to_string(held.number) +
                                                         " is none of the operator's files"});
    }
  }
}

void CheckDirectoryAndStamp(const SoakCheckInput& input,
                            const std::map<std::string, FolderFile>& files,
                            std::vector<SoakViolation>& violations) {
  std::vector<uint32_t> received;
  auto directory = files.find("PACSAT.DIR");
  if (directory != files.end()) {
    const std::string& records = directory->second.content;
    // 150 bytes would leave a remainder of 2: that is reported, and the loop still reads the two
    // whole records at 0 and 74.
    if (records.size() % kRecordSize != 0) {
      violations.push_back({"dir-torn", "PACSAT.DIR is " + std::to_string(records.size()) +
                                            " bytes, no whole number of records"});
    }
    for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
      received.push_back(LittleEndianValue(records.substr(at, 4)));
    }
  }
  auto stampFile = files.find("ORTIME.ALL");
  uint32_t stamp = 0;
  // Only the first eight characters must be hex; anything after them is ignored. The size test
  // comes before the parse so a shorter stamp is refused.
  if (stampFile == files.end() || stampFile->second.content.size() < 8 ||
      !ParseHex(stampFile->second.content.substr(0, 8), stamp)) {
    violations.push_back({"stamp-unreadable", "ORTIME.ALL is missing or unreadable"});
    // Without a stamp there is nothing to compare the upload times with.
    return;
  }
  for (const SimFile& file : input.world->store.files) {
    if (std::find(received.begin(), received.end(), file.number) != received.end()) continue;
    // For a file with no stored record the stamp must be strictly earlier than its upload time:
    // with an upload at 500, a stamp of 499 passes and 500 is reported. If PACSAT.DIR is absent,
    // this applies to each file on the satellite.
    if (stamp >= file.uploadTime) {
      violations.push_back({"stamp-past-unreceived",
                            "the stamp " + std::to_string(stamp) + " is past the header of " +
                                std::to_string(file.number) + " (uploaded " +
                                std::to_string(file.uploadTime) + "), never stored"});
    }
  }
}

}  // namespace

// The caller must have set the input's world, which the checks dereference. Neither output is
// cleared first, so results add up over calls.
void CheckStationFolder(const SoakCheckInput& input, std::vector<SoakViolation>& violations,
                        std::set<std::string>& spoiledPartials) {
  const std::map<std::string, FolderFile> files = ReadFolder(input.folder);
  CheckDownloads(input, files, violations, spoiledPartials);
  CheckOperatorFiles(input, files, violations);
  CheckDirectoryAndStamp(input, files, violations);
}

// gDownloadCheck follows the download's partial file: its head while the header is awaited,
// then the size the header gives. StartDownload starts it through BeginDownloadCheck, the data
// handler feeds it packet by packet, the data end handler asks for the verdict on the whole
// file, and the link monitor has a failure's notice repeated once the link is down.
#include "ftl0/download_check.h"

#include <algorithm>
#include <cstdint>

#include "ftl0/session.h"
#include "screen/console.h"
#include "shell/dos.h"
#include "store/file_check.h"
#include "store/transfer_files.h"

DownloadCheck gDownloadCheck;

namespace {

// Enough bytes for any header to be judged: the longest header and one item head and item.
constexpr size_t kHeadJudged = kMaxHeaderLength + kItemHeadLength + 0xFF;
constexpr int kKeptCopies = 99;

ShortString PartialName() {
  return TransferFileName(gSession.transferFileNumber, ".PDL");
}

ShortString FileLabel() {
  return "0x" + HexText(static_cast<uint32_t>(gSession.transferFileNumber), false);
}

// Everything known of the partial file is forgotten; a notice not yet repeated stays.
void ForgetFile() {
  std::vector<std::string> notice = std::move(gDownloadCheck.notice);
  gDownloadCheck = DownloadCheck{};
  gDownloadCheck.notice = std::move(notice);
}

// Up to `limit` bytes of the named file from its start; false when it cannot be read.
bool ReadFileStart(const ShortString& name, size_t limit, std::string& bytes) {
  ByteFile file;
  if (OpenByteFileRead(file, name) != kFileOk) return false;
  bytes.clear();
  uint8_t byte = 0;
  bool ok = true;
  while (bytes.size() < limit && !ByteFileAtEnd(file)) {
    if (ReadFileByte(file, byte) != kFileOk) {
      ok = false;
      break;
    }
    bytes += static_cast<char>(byte);
  }
  (void)CloseByteFile(file);
  return ok;
}

// base.BAD, else the first free of base.D01 to base.D99; empty when all are taken.
ShortString FreeKeptName(const ShortString& base) {
  if (!FileExists(base + ".BAD")) return base + ".BAD";
  for (int n = 1; n <= kKeptCopies; ++n) {
    const ShortString name = base + (n < 10 ? ".D0" : ".D") + DecimalText(n);
    if (!FileExists(name)) return name;
  }
  return "";
}

// The partial file moves aside and an empty one takes its place; the kept name, or empty
// when the bytes could not be moved (they then stay where they are).
ShortString KeepAside() {
  CloseTransferFiles();
  const ShortString partial = PartialName();
  const ShortString kept = FreeKeptName(BaseName(partial));
  if (kept.empty() || RenameFile(partial, kept) != kFileOk) return "";
  ByteFile empty;
  if (OpenOrCreateByteFile(empty, partial) == kFileOk) (void)CloseByteFile(empty);
  return kept;
}

// Tells the operator, one line for what failed, one for why, one for where its bytes are;
// returns the lines.
std::vector<std::string> Tell(const std::string& what, const std::string& problem,
                              const ShortString& kept) {
  const std::vector<std::string> lines = {
      what, problem + ".",
      kept.empty() ? "No free name to keep its bytes aside: " + PartialName() + " stays as it is."
                   : "Its bytes are kept as " + kept + "; the next download fetches it afresh."};
  WriteLine();
  for (const std::string& line : lines) WriteLine(line);
  return lines;
}

// A wrong file in the middle of a session: nothing more of it is taken or answered.
void Fail(const std::string& problem) {
  const ShortString kept = KeepAside();
  std::vector<std::string> notice =
      Tell("Download of " + FileLabel() + " failed its check:", problem, kept);
  ForgetFile();
  gDownloadCheck.notice = std::move(notice);
  EndSession();
}

// The check afresh from the partial file's start as it is on the disk.
void ReadHead() {
  ForgetFile();
  // Judged as a whole at the end when it cannot be read: new bytes alone would be taken for
  // the file's start.
  gDownloadCheck.headKnown = ReadFileStart(PartialName(), kHeadJudged, gDownloadCheck.head);
}

// What the head says once the partial file holds `size` bytes.
FileCheck JudgeHead(uint64_t size) {
  gDownloadCheck.judgedSize = size;
  FileCheck check = CheckFileStart(gDownloadCheck.head, size);
  if (check.verdict == FileVerdict::kSound) {
    gDownloadCheck.headerSound = true;
    gDownloadCheck.fileSize = check.decoded.header.fileSize;
    gDownloadCheck.head.clear();
    gDownloadCheck.head.shrink_to_fit();
  }
  return check;
}

}  // namespace

void ResetDownloadCheck() {
  gDownloadCheck = DownloadCheck{};
}

bool BeginDownloadCheck() {
  ForgetFile();
  if (gSession.downloadOffset == 0) return true;
  ReadHead();
  if (!gDownloadCheck.headKnown) return true;
  const FileCheck check = JudgeHead(static_cast<uint64_t>(gSession.downloadOffset));
  if (check.verdict != FileVerdict::kWrong) return true;
  const ShortString kept = KeepAside();
  (void)Tell(PartialName() + " failed its check:", check.problem, kept);
  ForgetFile();
  return false;
}

bool DownloadStillSound(const uint8_t* data, size_t length) {
  DownloadCheck& check = gDownloadCheck;
  const auto size = static_cast<uint64_t>(gSession.downloadOffset);
  if (size != check.judgedSize + length) {
    ReadHead();  // the file holds this packet already
  } else if (!check.headerSound) {
    const size_t room = kHeadJudged - std::min(kHeadJudged, check.head.size());
    check.head.append(reinterpret_cast<const char*>(data), std::min(length, room));
  }
  if (!check.headKnown || check.headerSound) check.judgedSize = size;
  if (!check.headKnown) return true;
  if (check.headerSound) {
    if (size <= check.fileSize) return true;
    Fail("the file holds " + std::to_string(size) + " bytes, more than the " +
         std::to_string(check.fileSize) + " its header gives");
    return false;
  }
  const FileCheck verdict = JudgeHead(size);
  if (verdict.verdict != FileVerdict::kWrong) return true;
  Fail(verdict.problem);
  return false;
}

bool DownloadCompleteAndSound() {
  CloseTransferFiles();  // flushed and synced: the check reads what is on the disk
  std::string file;
  if (!ReadFileStart(PartialName(), SIZE_MAX, file)) {
    WriteLine();
    WriteLine("Download of " + FileLabel() + " could not be checked: " + PartialName() +
              " cannot be read.");
    EndSession();
    return false;
  }
  const FileCheck check = CheckWholeFile(file);
  if (check.verdict == FileVerdict::kSound) return true;
  Fail(check.problem);
  return false;
}

void RepeatDownloadCheckNotice() {
  if (gDownloadCheck.notice.empty()) return;
  WriteLine();
  for (const std::string& line : gDownloadCheck.notice) WriteLine(line);
  gDownloadCheck.notice.clear();
}

// gTransferFiles holds the open download, upload and directory files and the names of the
// last download and upload file. The Open functions set a file's open flag, CloseTransferFiles
// clears them all; the renames move the closed transfer file and keep its new name.
#include "store/transfer_files.h"

#include "ftl0/session.h"

TransferFiles gTransferFiles;

namespace {

constexpr int kNumberedBackups = 99;

// Letter case is ignored here as it is in FileExists.
bool SameName(const ShortString& a, const ShortString& b) {
  return UpperCase(a) == UpperCase(b);
}

bool HexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The remembered name changes only when the rename worked, so it still names the file on disk
// after a failure. RenameTransferFile relies on this to tell whether the rename succeeded.
void RenameRemembered(ShortString& remembered, const ShortString& newName) {
  if (remembered.empty()) return;
  if (RenameFile(remembered, newName) == kFileOk) remembered = newName;
}

// The first of base.B01 to base.B99 that no file has, or empty when every one is taken.
ShortString FreeNumberedBackup(const ShortString& base) {
  for (int n = 1; n <= kNumberedBackups; ++n) {
    // The number is padded to two digits: 7 gives ".B07" and 42 gives ".B42".
    ShortString name = base + (n < 10 ? ".B0" : ".B") + DecimalText(n);
    if (!FileExists(name)) return name;
  }
  return "";
}

}  // namespace

// A name without a point comes back whole, since substr accepts npos as its length.
ShortString BaseName(const ShortString& name) {
  return name.substr(0, name.find('.'));
}

void ResetTransferFiles() {
  gTransferFiles = TransferFiles{};
}

int OpenDownloadFile(const ShortString& name) {
  TransferFiles& files = gTransferFiles;
  if (files.downloadOpen) (void)CloseByteFile(files.download);
  files.downloadOpen = false;
  // A packet still held belongs to the file opened before and would otherwise be appended to this
  // one.
  files.downloadHeld.clear();
  files.downloadName = name;
  int result = OpenOrCreateByteFile(files.download, name);
  if (result != kFileOk) return result;
  // AppendDownloadData writes wherever the handle stands, so the file counts as open only once the
  // handle is at its end.
  result = SeekByteFileEnd(files.download);
  if (result != kFileOk) {
    (void)CloseByteFile(files.download);
    return result;
  }
  files.downloadOpen = true;
  // A partial file of 1000 bytes sets the offset to 1000, where the download resumes.
  if (gSession.downloadRequested) {
    gSession.downloadOffset = static_cast<int32_t>(ByteFileSize(files.download));
  }
  return kFileOk;
}

int AppendDownloadData(const uint8_t* data, size_t length) {
  TransferFiles& files = gTransferFiles;
  if (!files.downloadOpen) return kFileNotOpen;
  // One write of the whole packet, at the end of the file where the last one left the handle.
  int result = WriteFileBytes(files.download, data, length);
  if (result != kFileOk) return result;
  // A failed flush counts as a failed append, so the caller does not advance the offset over bytes
  // that may not have been written.
  return FlushByteFile(files.download);
}

void HoldDownloadData(const uint8_t* data, size_t length) {
  gTransferFiles.downloadHeld.assign(data, data + length);
}

// The packet is swapped out before the write, so it is forgotten even when the write fails and a
// second call cannot append it twice. An empty `written` with kFileOk means that nothing was held.
int WriteHeldDownloadData(std::vector<uint8_t>& written) {
  written.clear();
  std::vector<uint8_t> held;
  held.swap(gTransferFiles.downloadHeld);
  if (held.empty()) return kFileOk;
  int result = AppendDownloadData(held.data(), held.size());
  if (result == kFileOk) written.swap(held);
  return result;
}

int OpenDirectoryFile(const ShortString& name) {
  TransferFiles& files = gTransferFiles;
  if (files.directoryOpen) (void)CloseRecordFile(files.directory);
  files.directoryOpen = false;
  int result = OpenRecordAppend(files.directory, name, kDirectoryEntrySize);
  // The flag follows the result, so after a failed open AppendDirectoryEntry refuses records.
  files.directoryOpen = result == kFileOk;
  return result;
}

bool AppendDirectoryEntry(const DirectoryEntry& entry) {
  if (!gTransferFiles.directoryOpen) return false;
  uint8_t record[kDirectoryEntrySize];
  EncodeDirectoryEntry(entry, record);
  return WriteRecord(gTransferFiles.directory, record) == kFileOk;
}

bool OpenUploadFile(const ShortString& name) {
  TransferFiles& files = gTransferFiles;
  if (files.uploadOpen) (void)CloseByteFile(files.upload);
  files.uploadOpen = false;
  files.uploadName = name;
  files.uploadOpen = OpenByteFileRead(files.upload, name) == kFileOk;
  return files.uploadOpen;
}

// True as well when no upload file is open, so a loop that reads up to the end stops at once.
bool UploadAtEnd() {
  return !gTransferFiles.uploadOpen || ByteFileAtEnd(gTransferFiles.upload);
}

int ReadUploadByte(uint8_t& byte) {
  if (!gTransferFiles.uploadOpen) return kFileNotOpen;
  return ReadFileByte(gTransferFiles.upload, byte);
}

int SeekUploadFile(uint32_t offset) {
  if (!gTransferFiles.uploadOpen) return kFileNotOpen;
  return SeekByteFile(gTransferFiles.upload, offset);
}

// 0 stands for an empty file and for no open file alike.
int32_t UploadFileSize() {
  if (!gTransferFiles.uploadOpen) return 0;
  return static_cast<int32_t>(ByteFileSize(gTransferFiles.upload));
}

// The names stay, because the renames that follow a close still need them. A held packet is
// dropped, so WriteHeldDownloadData has to come first if it is to be kept.
void CloseTransferFiles() {
  TransferFiles& files = gTransferFiles;
  if (files.downloadOpen) (void)CloseByteFile(files.download);
  if (files.uploadOpen) (void)CloseByteFile(files.upload);
  if (files.directoryOpen) (void)CloseRecordFile(files.directory);
  files.downloadOpen = false;
  files.uploadOpen = false;
  files.directoryOpen = false;
  files.downloadHeld.clear();
}

bool FileExists(const ShortString& name) {
  FileSearch search;
  std::string found;
  // An empty name is turned down before the search is tried.
  return !name.empty() && FindFirst(search, name, found);
}

void RenameOrErase(RenameMode mode, const ShortString& name, const ShortString& newName) {
  switch (mode) {
    case RenameMode::kRename:
      (void)RenameFile(name, newName);
      break;
    case RenameMode::kErase:
      (void)EraseFile(name);
      break;
    // `name` is not used here: the session's request flags choose which remembered name is moved.
    case RenameMode::kRenameTransferFile:
      if (gSession.uploadRequested) RenameRemembered(gTransferFiles.uploadName, newName);
      if (gSession.downloadRequested) RenameRemembered(gTransferFiles.downloadName, newName);
      break;
  }
}

// With 1A2.DL as target, 1A2.BAK present and 1A2.B01 free, 1A2.BAK becomes 1A2.B01 first and
// 1A2.DL then becomes 1A2.BAK. The older backup has to move first to free the name.
void BackUpFile(const ShortString& target) {
  if (!FileExists(target)) return;
  ShortString base = BaseName(target);
  ShortString backup = base + ".BAK";
  if (FileExists(backup)) {
    // The older backup may hold another transfer of the same number (1A2.DL and 1A2.UL share
    // 1A2.BAK) or an earlier refusal: it moves aside, it is never erased.
    ShortString older = FreeNumberedBackup(base);
    if (older.empty()) return;
    RenameOrErase(RenameMode::kRename, backup, older);
  }
  // RenameOrErase ignores failures, so the disk is asked again: if the older backup did not move,
  // the target stays where it is.
  if (!FileExists(backup)) RenameOrErase(RenameMode::kRename, target, backup);
}

// The source name is built from `finalName`, not taken from downloadName: for 1A2.DL it is
// 1A2.PDL. The files are closed before anything is renamed.
void CompleteDownloadFile(const ShortString& finalName) {
  CloseTransferFiles();
  BackUpFile(finalName);
  RenameOrErase(RenameMode::kRename, BaseName(finalName) + ".PDL", finalName);
}

bool RenameTransferFile(const ShortString& newName, bool reopen) {
  CloseTransferFiles();
  // A reference, not a copy: RenameRemembered changes the name behind it, and the second SameName
  // below sees the new one only if the rename worked.
  const ShortString& current =
      gSession.uploadRequested ? gTransferFiles.uploadName : gTransferFiles.downloadName;
  // A transfer file that has the name already must not be backed up out of its own way.
  bool renamed = SameName(current, newName);
  if (!renamed) {
    BackUpFile(newName);
    // BackUpFile can leave the old file in place, so the rename is tried only when the name is
    // free.
    if (!FileExists(newName)) RenameOrErase(RenameMode::kRenameTransferFile, "", newName);
    renamed = SameName(current, newName);
  }
  if (!reopen) return renamed;
  ShortString uploadName = gTransferFiles.uploadName;
  // The upload file is reopened under whichever name it now has, even after a failed rename, but
  // the result is then still false.
  return OpenUploadFile(uploadName) && renamed;
}

// "1A2.PDL" as a file name gives the digits "1A2" and the number 418. The same text as kTyped is
// an error, because the point is no hexadecimal digit.
int32_t FileNumberFromName(NumberText mode, const ShortString& text, bool& error) {
  ShortString digits = mode == NumberText::kFileName ? BaseName(text) : text;
  size_t first = digits.find_first_not_of(' ');
  digits = first == ShortString::npos ? "" : digits.substr(first);
  int32_t number = 0;
  bool valid = !digits.empty();
  // Only leading spaces were removed, so a trailing space or a sign fails here, before ParseNumber
  // sees the text.
  for (char c : digits) valid = valid && HexDigit(c);
  error = !(valid && ParseNumber("$" + digits, number));
  return error ? 0 : number;
}

// The cast makes a negative number print as its 32-bit pattern: -1 gives "FFFFFFFF", and 418 with
// ".DL" gives "1A2.DL".
ShortString TransferFileName(int32_t fileNumber, const char* extension) {
  return HexText(static_cast<uint32_t>(fileNumber), true) + extension;
}

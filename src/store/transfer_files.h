// The transfer files of the station folder: the download file (bytes, appended), the upload
// file (bytes, read) and the satellite's directory file (74-byte records, appended), at most
// one of each open at a time; their renames with a ".BAK" backup that never erases an older one;
// and file numbers read back from names. A partial download is always an exact prefix of the
// satellite's file: each packet is written before the offset counts it, and only once the
// stream after it shows it was framed right; a failed write loses nothing already in the
// file, and the file is synced before it is closed or renamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/text.h"
#include "shell/dos.h"
#include "store/directory_entry.h"

// Opened by the Open functions below, closed by CloseTransferFiles (the download handler, the
// upload pump, the link monitor, ESC, and the safe end on SIGTERM).
struct TransferFiles {
  ByteFile download;
  bool downloadOpen = false;
  // The download's last packet, written only once the stream after it shows that its framing
  // held; closing the files discards it.
  std::vector<uint8_t> downloadHeld;
  ShortString downloadName;  // kept after closing: the name a transfer-file rename moves
  ByteFile upload;
  bool uploadOpen = false;
  ShortString uploadName;  // kept after closing, like downloadName
  RecordFile directory;
  bool directoryOpen = false;
};

extern TransferFiles gTransferFiles;

// Forgets every file without touching the disk (the program afresh).
void ResetTransferFiles();

// Opens the named download file, or creates it empty when there is none, positioned at its
// end. When downloadRequested, its size becomes downloadOffset.
[[nodiscard]] int OpenDownloadFile(const ShortString& name);
// Appends one packet's bytes to the download file and writes them to it. Only on kFileOk may
// the caller count them in downloadOffset; on failure the file holds the bytes of earlier
// packets and perhaps a leading part of these, and the next pass resumes at its size.
[[nodiscard]] int AppendDownloadData(const uint8_t* data, size_t length);

// Keeps one packet's bytes for the download file, in place of any kept before.
void HoldDownloadData(const uint8_t* data, size_t length);
// Appends the kept packet to the download file (AppendDownloadData) and forgets it; `written`
// holds its bytes on kFileOk, none otherwise. Nothing kept: kFileOk, nothing written.
[[nodiscard]] int WriteHeldDownloadData(std::vector<uint8_t>& written);

// Opens the named directory file for appending records, creating it when there is none.
[[nodiscard]] int OpenDirectoryFile(const ShortString& name);
// Appends one record; false when the directory file is not open or the write failed.
bool AppendDirectoryEntry(const DirectoryEntry& entry);

// Opens the named file for reading as the upload file.
[[nodiscard]] bool OpenUploadFile(const ShortString& name);
// The upload pump's access to the upload file; reads fail when it is not open.
bool UploadAtEnd();
[[nodiscard]] int ReadUploadByte(uint8_t& byte);
[[nodiscard]] int SeekUploadFile(uint32_t offset);
int32_t UploadFileSize();

// Closes every open transfer file (written ones flushed and synced first); failures ignored.
void CloseTransferFiles();

// True when an ordinary file of that name (any letter case) is in the station folder.
bool FileExists(const ShortString& name);

enum class RenameMode {
  kRename = 1,              // name to new name
  kErase = 2,               // name
  kRenameTransferFile = 3,  // the upload file when uploadRequested, the download file when
                            // downloadRequested, to new name
};
// Every failure is ignored; a failed rename leaves the file under its old name.
void RenameOrErase(RenameMode mode, const ShortString& name, const ShortString& newName);

// The name up to its first point.
ShortString BaseName(const ShortString& name);
// Before `target` is reused: an existing target becomes base + ".BAK" (base is the name up
// to its first point), an older backup of that base moving first to the first free name of
// base + ".B01" to ".B99". Nothing is erased; with all those names taken the target stays,
// and a rename onto it then fails, leaving the file under its old name.
void BackUpFile(const ShortString& target);
// The end of a download: files closed, an existing `finalName` backed up, and base + ".PDL"
// renamed to `finalName`.
void CompleteDownloadFile(const ShortString& finalName);
// Files closed, an existing `newName` backed up, and the transfer file renamed to `newName`;
// with `reopen`, the upload file is opened again for reading under its name. True when the
// rename (and the reopening, when asked for) worked.
bool RenameTransferFile(const ShortString& newName, bool reopen);

enum class NumberText {
  kFileName = 1,  // the characters before the first point
  kTyped = 2,     // the whole text
};
// The hexadecimal file number in `text` (leading spaces skipped, digits of either case);
// `error` set, and 0, for no digits, any other character, or more than 32 bits.
int32_t FileNumberFromName(NumberText mode, const ShortString& text, bool& error);
// The name of a transfer file: the file number in upper-case hexadecimal without leading
// zeros (all its digits), then `extension` (".PDL", ".DL", ...).
ShortString TransferFileName(int32_t fileNumber, const char* extension);

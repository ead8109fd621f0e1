// The check of a download against the PACSAT file header it begins with. FTL0 carries no check
// value and its framing cannot resynchronise, so a byte lost, added or changed on the serial
// line shifts or spoils the rest of the file without a word from the protocol; the header's
// file size and checksums are what tell. As soon as the partial file holds its whole header
// the header is checked; at the end the whole file is. A file that fails is never named .DL
// and never acknowledged: its bytes are kept aside under a free name, the operator is told
// what failed, and an empty partial file queues the download afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What is known of the partial file so far. It follows the file packet by packet from the
// size it was last judged at; a packet that does not continue from there (another download's
// file, or one opened without BeginDownloadCheck) has the file's start read again.
struct DownloadCheck {
  uint64_t judgedSize = 0;   // the partial file's size when it was last judged
  std::string head;          // the file's first bytes, until its header has been judged
  bool headKnown = true;     // false when the partial file's start could not be read
  bool headerSound = false;  // the whole header is here and holds
  uint32_t fileSize = 0;     // what the header gives, once sound
  // What the operator was told of a failed check during a session: shown again when the link
  // is down, since the server's bytes that still arrive are shown after it and scroll it away.
  std::vector<std::string> notice;
};

extern DownloadCheck gDownloadCheck;

void ResetDownloadCheck();
// Called once the partial file is open for the download, before connecting: its bytes so far
// are looked at. False when they are already wrong: the file is then kept aside and an empty
// one queues the download afresh, the operator is told (before the link clears the screen),
// and this download does not start.
[[nodiscard]] bool BeginDownloadCheck();
// After a packet's bytes are in the partial file and counted in downloadOffset. False when
// the file is now known to be wrong: the download has then been ended as described above.
[[nodiscard]] bool DownloadStillSound(const uint8_t* data, size_t length);
// At the data end, before the file is named complete: the whole partial file against its
// header. False when it fails; the download has then been ended as described above.
[[nodiscard]] bool DownloadCompleteAndSound();
// The link is down: what a failed check told during the session, once more.
void RepeatDownloadCheckNotice();

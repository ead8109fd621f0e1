// Download of one satellite file by number into its partial file, resumed from its size.
#pragma once

#include <cstdint>

// The download key: the first usable ".PDL" file, or the file number typed at the prompt;
// then StartDownload.
void ChooseDownload();
// Opens the partial file of downloadFileNumber (its size becomes downloadOffset), sets
// downloadRequested and has the TNC connect.
void StartDownload();
// The first command after the login response while downloadRequested.
void SendDownloadCommand();

// While the download takes file data, each packet is written one packet behind: only once
// the stream after it shows its framing held. The packet receiver asks whether a header is one
// the server may send in a download (a data packet, the data end, a download error, abort or
// completion, a login), and, for a packet received whole, has the packet before it written.
bool DownloadHeaderExpected(uint16_t type, int32_t length);
// False when the write failed (the session then ends).
bool WriteDownloadDataBehind();
// The header was not one the server may send: the packet before it is dropped, unwritten.
void DropDownloadDataBehind();

// Packet handlers, called by the packet dispatch with the info bytes in place: data and data
// end while downloadRequested (and no directory is requested), the others always.
void HandleDownloadData(const uint8_t* info, int32_t length);
void HandleDownloadDataEnd();
void HandleDownloadError(const uint8_t* info, int32_t length);
void HandleDownloadAborted();
void HandleDownloadCompleted();

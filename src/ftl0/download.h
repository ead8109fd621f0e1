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

// Packet handlers, called by the packet dispatch with the info bytes in place: data and data
// end while downloadRequested (and no directory is requested), the others always.
void HandleDownloadData(const uint8_t* info, int32_t length);
void HandleDownloadDataEnd();
void HandleDownloadError(const uint8_t* info, int32_t length);
void HandleDownloadAborted();
void HandleDownloadCompleted();

// Upload of one prepared file in 128-byte data packets, resumed under the server's number.
#pragma once

#include <cstdint>

constexpr int kUploadChunkSize = 128;

// The upload key: the first usable ".PUL" file, else the first ".OUT" file; then StartUpload.
void ChooseUpload();
// Opens transferFileName as the upload file; only when it opens, sets uploadRequested and has
// the TNC connect.
void StartUpload();
// The first command after the login response while uploadRequested.
void SendUploadCommand();
// Sends the upload file from uploadOffset as data packets and the data end, watching the keys
// and the link after every byte; returns when the file is sent or the transfer ended.
void PumpUploadData();

// Packet handlers, called by the packet dispatch with the info bytes in place: the upload go
// while uploadRequested, the others always.
void HandleUploadGo(const uint8_t* info, int32_t length);
void HandleUploadError(const uint8_t* info, int32_t length);
void HandleUploadAcknowledgement();
void HandleUploadRefusal(const uint8_t* info, int32_t length);

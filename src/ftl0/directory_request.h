// Directory selection and request: the dialog that chooses the kind, the select command with
// its selection expression, the directory commands, and the handling of the select response,
// the directory data and the end of each directory block.
#pragma once

#include <cstdint>

// What the directory request keeps between the packets of a session.
struct DirectoryRequestState {
  uint32_t headerBytesAtBlockStart = 0;  // the decoder's header bytes at the last directory command
};

extern DirectoryRequestState gDirectoryRequest;

void ResetDirectoryRequest();

// The directory key.
void RequestDirectory();
// The first command after the login response while directoryRequested, and the one after
// each complete directory.
void SendSelectCommand();
// The stamp a directory session ends with, written to the file of its kind: the newest header
// of the last select's list when that list came whole and is kept, else the stamp as it stood.
void KeepDirectoryStamp();
void SendDirectoryCommand();
// Packet handlers, called by the packet dispatch while directoryRequested with the info bytes
// of the packet in place.
void HandleSelectResponse(const uint8_t* info, int32_t length);
void HandleDirectoryData(const uint8_t* info, int32_t length);
void HandleDirectoryDataEnd();

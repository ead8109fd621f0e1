// Directory selection and request: the dialog that chooses the kind, the select command with
// its selection expression, the directory commands, and the handling of the select response,
// the directory data and the end of each directory block.
#pragma once

#include <cstdint>

// What the directory request keeps between the packets of a session.
struct DirectoryRequestState {
  uint32_t headerBytesAtBlockStart = 0;  // the decoder's header bytes at the last directory command
  // What the server owes on this link: the answer to the last select command, and the block of
  // the last directory command up to its data end.
  bool selectAnswerDue = false;
  bool blockDue = false;
};

extern DirectoryRequestState gDirectoryRequest;

// The start state, at start-up and whenever a link comes up.
void ResetDirectoryRequest();

// While the station waits for the server in a directory exchange, whether a packet header is one
// the server may send then: the select response (2 info bytes) while a select is answered,
// data and the data end while a block comes, a login response at any time. Any other header
// means the framing was lost (bytes lost or added on the line) and the packet receiver ends
// the session; outside that wait every header passes.
bool DirectoryHeaderExpected(uint16_t type, int32_t length);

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

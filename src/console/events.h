// The catalogue of operator messages written into the terminal window.
#pragma once

#include <cstdint>

#include "screen/text.h"

using EventCode = uint16_t;

// The codes of the catalogue.
constexpr EventCode kLoggedInEvent = 1;
constexpr EventCode kRequestingDirectoryEvent = 3;
constexpr EventCode kDirectorySuccessEvent = 4;
constexpr EventCode kSelectingEvent = 5;
constexpr EventCode kConnectedEvent = 30;
constexpr EventCode kInitiatingUploadEvent = 50;
constexpr EventCode kUploadSuccessfulEvent = 55;
constexpr EventCode kInitiatingDownloadEvent = 80;
constexpr EventCode kCorruptNameEvent = 90;
constexpr EventCode kNothingToUploadEvent = 91;
constexpr EventCode kSatellitePromptEvent = 92;
constexpr EventCode kPrinterNotReadyEvent = 100;
constexpr EventCode kDiskNotReadyEvent = 102;

// Writes the message of `code` at the cursor of the current window in its attribute; a code
// not in the catalogue writes nothing.
void ShowEvent(EventCode code, const ShortString& argument = "");

// The packets the client sends for downloads and uploads, each built whole, header first, to
// go out with one WriteText.
#pragma once

#include <cstdint>

#include "screen/text.h"

// 09 08, the file number, the offset, 00.
ShortString DownloadCommandPacket(int32_t fileNumber, int32_t offset);
// 01 0C 00.
ShortString DownloadAcknowledgementPacket();
// 08 03, the file number to continue (0 for a new file), the file length.
ShortString UploadCommandPacket(int32_t fileNumber, int32_t fileLength);
// 00 01.
ShortString DataEndPacket();

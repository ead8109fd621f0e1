// The listing line of a directory entry: seven fixed-width columns, 76 characters, black on
// light grey when it is addressed to this station. Every line goes into the scroll-back; a line
// that arrives live is also shown in the terminal area and echoed to the printer.
#pragma once

#include "platform/video.h"
#include "screen/text.h"
#include "store/directory_entry.h"

constexpr size_t kListingLineLength = 76;
constexpr TextAttribute kListingAttribute = 0x0F;
constexpr TextAttribute kListingToMeAttribute = 0x70;

inline constexpr char kListingColumnHeader[] =
    "Msg#   Size    To     From         Time/Date       Title                 Read";

// The 76 characters of the entry's line and the attribute it is shown in.
ShortString ListingLineText(const DirectoryEntry& entry);
TextAttribute ListingLineAttribute(const DirectoryEntry& entry);

// While CaptureRequestStamp is set: the entry's upload time becomes RequestStamp and the flag
// is cleared (the first line listed after a select command).
void CaptureStampFrom(const DirectoryEntry& entry);

// Adds the line to the scroll-back (taking the request stamp from it while the capture flag is
// set); with `onScreen` also writes it at the cursor and, while printer echo is on, prints it.
void ShowListingLine(const DirectoryEntry& entry, bool onScreen);

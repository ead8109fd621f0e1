// Listing lines: the columns of an entry, the highlight for lines to this station, and where a
// line goes (scroll-back always; terminal area and printer for live lines).
#include "store/listing.h"

#include <array>

#include "console/command_keys.h"
#include "console/events.h"
#include "console/main_screen.h"
#include "console/scrollback.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/dos.h"
#include "shell/settings.h"
#include "store/stamps.h"
#include "store/time_conv.h"

namespace {

constexpr uint8_t kLineEnd = 13;
constexpr TextAttribute kPrinterIndicatorAttribute = 0x0A;

enum Column { kNumber, kSize, kTo, kFrom, kTime, kTitle, kRead, kColumnCount };
// The widths follow the order of Column and add up to kListingLineLength: 7 + 8 + 7 + 7 + 22 + 22
// + 3 = 76. Addresses stored by StoreHeaderItem have at most 6 characters and titles at most 21,
// so a space is left before the next column.
constexpr size_t kColumnWidths[kColumnCount] = {7, 8, 7, 7, 22, 22, 3};

using Columns = std::array<ShortString, kColumnCount>;

// The initialisers must stay in the order of Column, since the later steps pick columns by that
// index.
Columns MakeColumns(const DirectoryEntry& entry) {
  Columns columns = {
      HexText(static_cast<uint32_t>(entry.fileNumber), true),
      DecimalText(entry.fileSize),
      entry.destination,
      entry.source,
      TimeText(entry.uploadTime),
      entry.title,
      DecimalText(entry.downloadCount),
  };
  for (size_t i = 0; i < kColumnCount; ++i) columns[i] = PadOrCut(columns[i], kColumnWidths[i]);
  return columns;
}

void FillEmptyAddresses(Columns& columns) {
  for (Column column : {kTo, kFrom}) {
    // The columns are already padded, so a missing address is a run of spaces here, not an empty
    // string.
    if (RemoveSpaces(columns[column]).empty()) {
      columns[column] = PadOrCut("NONE", kColumnWidths[column]);
    }
  }
}

TextAttribute AttributeOf(const Columns& columns) {
  // Both sides are cut or padded to 7 characters, so a shorter callsign still matches. Upper and
  // lower case differ. FillEmptyAddresses must have run before: otherwise a blank destination
  // would match an empty callsign.
  return columns[kTo] == PadOrCut(gSettings.myCallsign, kColumnWidths[kTo]) ? kListingToMeAttribute
                                                                            : kListingAttribute;
}

ShortString Join(const Columns& columns) {
  ShortString line;
  line.reserve(kListingLineLength);
  for (const ShortString& column : columns) line += column;
  return line;
}

Columns ShownColumns(const DirectoryEntry& entry) {
  Columns columns = MakeColumns(entry);
  FillEmptyAddresses(columns);
  return columns;
}

}  // namespace

ShortString ListingLineText(const DirectoryEntry& entry) {
  return Join(ShownColumns(entry));
}

TextAttribute ListingLineAttribute(const DirectoryEntry& entry) {
  return AttributeOf(ShownColumns(entry));
}

void CaptureStampFrom(const DirectoryEntry& entry) {
  if (!CaptureRequestStamp) return;
  ListedStamp = LongToBytes(entry.uploadTime);
  CaptureRequestStamp = false;
}

void ShowListingLine(const DirectoryEntry& entry, bool onScreen) {
  SaveAttribute();
  Columns columns = MakeColumns(entry);
  // This happens whatever onScreen says, so a line that goes only to the scroll-back can also use
  // up the capture flag.
  CaptureStampFrom(entry);
  FillEmptyAddresses(columns);
  TextAttribute attribute = AttributeOf(columns);
  ShortString line = Join(columns);
  for (char c : line) AppendScrollbackChar(static_cast<uint8_t>(c), attribute);
  AppendScrollbackChar(kLineEnd, attribute);
  gConsole.attribute = attribute;
  if (onScreen) {
    ClearToEndOfLine();
    WriteLine(line);
    if (printerEcho && PrinterWriteLine(line) != kFileOk) {
      ShowEvent(kPrinterNotReadyEvent);
      // Turning echo off after the first failure keeps later lines from trying the printer and
      // reporting it again.
      printerEcho = false;
      ShowStatusField(kPrinterFieldColumn, kStatusRow, kTerminalTop, kTerminalBottom, "   ",
                      kPrinterIndicatorAttribute);
    }
  }
  RestoreAttribute();
}

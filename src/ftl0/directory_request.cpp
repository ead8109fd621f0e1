// gDirectoryRequest remembers how many header bytes the decoder had taken when the last
// directory command went out, so a block that brings none can end the list, and what the
// server still owes the station: commands set it, the answers that settle them clear it. The
// selection kind lives in the session flags, the stamp in RequestStamp, the header counts in
// the decoder.
#include "ftl0/directory_request.h"

#include "console/events.h"
#include "ftl0/packet.h"
#include "ftl0/selection_expression.h"
#include "ftl0/session.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "serial/serial_port.h"
#include "shell/settings.h"
#include "store/header_decoder.h"
#include "store/stamps.h"
#include "store/time_conv.h"
#include "store/transfer_files.h"
#include "tnc/tnc_modes.h"

DirectoryRequestState gDirectoryRequest;

namespace {

constexpr uint32_t kRefusalShowMs = 1500;
constexpr int32_t kLoginResponseLength = 5;   // the login time, the flags
constexpr int32_t kSelectResponseLength = 2;  // the number of files selected
constexpr size_t kSearchArgumentMax = 255;

constexpr char kKindPrompt[] = "[A]ll, [B]ulletin, [P]ersonal, [S]earch (CR to ALL): ";
constexpr char kSearchPrompt[] = "Enter Search Argument (CR to quit): ";
constexpr char kDirectoryCommand[] = {0x04, 0x0F, 0x00, 0x00, 0x00, 0x00};

void CancelDialog() {
  CloseModeWindow();
  SetTncMode(TncMode::kMonitorOn);
}

ShortString PatternText() {
  return CurrentSelectionKind() == SelectionKind::kPersonal ? gSettings.myCallsign
                                                            : gSession.searchArgument;
}

// The search argument; false when the operator quit with an empty line. An argument that
// would make the selection too long is asked for again, with the reason on the next row.
bool AskSearchArgument() {
  for (;;) {
    WriteAt(2, 2, kSearchPrompt);
    ClearToEndOfLine();
    gSession.searchArgument = ReadLine(kSearchArgumentMax);
    if (gSession.searchArgument.empty()) return false;
    if (gSession.searchArgument.size() <= kSelectionPatternMax) return true;
    WriteAt(2, 3, "Too long: at most " + DecimalText(kSelectionPatternMax) + " characters.");
    ClearToEndOfLine();
  }
}

void OpenSatelliteDirectoryFile() {
  ShortString name = BaseCallsign(gSettings.satelliteCallsign) + ".DIR";
  gHeaderDecoder.storeFailureShown = false;
  if (OpenDirectoryFile(name) != kFileOk) {
    // Headers are still listed; none can be kept, which the operator must know.
    gHeaderDecoder.storeFailureShown = true;
    ShowEvent(kDiskNotReadyEvent);
  }
}

// Every header the last select named has come whole and sound and is in the directory file:
// only then may the stamp move to the newest of them, the first listed.
bool ListWholeAndKept() {
  return gSession.filesSelected > 0 && !ListedStamp.empty() &&
         HeadersCompleted >= gSession.filesSelected && HeadersDamaged == 0 &&
         !gHeaderDecoder.storeFailureShown;
}

void CompleteDirectoryList() {
  CloseTransferFiles();
  if (CaptureRequestStamp && HeadersDamaged == 0) {
    // The server selected files but listed none since the select: asking again would get the
    // same answer for as long as the link lasts, so the session ends here.
    ResetHeaderCounts();
    WriteLine("No directory headers received.");
    EndSession();
    WriteRequestStamp();
    return;
  }
  // A list cut short, a header that arrived damaged, or one the disk could not keep, leaves the
  // stamp where it was, so that the next request asks for them again; asking again at once
  // would bring the same list.
  if (!ListWholeAndKept()) {
    ResetHeaderCounts();
    WriteLine("Directory incomplete: asked for again next time.");
    EndSession();
    WriteRequestStamp();
    return;
  }
  ShowEvent(kDirectorySuccessEvent);
  RequestStamp = ListedStamp;
  ResetHeaderCounts();
  WriteRequestStamp();
  SendSelectCommand();
}

}  // namespace

void ResetDirectoryRequest() {
  gDirectoryRequest = DirectoryRequestState{};
}

bool DirectoryHeaderExpected(uint16_t type, int32_t length) {
  using namespace packet_type;
  const DirectoryRequestState& state = gDirectoryRequest;
  if (!gSession.directoryRequested || !(state.selectAnswerDue || state.blockDue)) return true;
  switch (type) {
    case kLoginResponse:
      return length == kLoginResponseLength;
    case kSelectResponse:
      return state.selectAnswerDue && length == kSelectResponseLength;
    case kData:
      return state.blockDue && length > 0;
    case kDataEnd:
      return state.blockDue && length == 0;
    default:
      return false;
  }
}

void RequestDirectory() {
  ResetHeaderCounts();
  gSession.selectAll = false;
  gSession.selectSearch = false;
  gSession.selectBulletin = false;
  gSession.selectPersonal = false;

  SetTncMode(TncMode::kMonitorOff);
  OpenModeWindow("DIRECTORY REQUEST");
  WriteAt(2, 2, kKindPrompt);
  KeyCode key = GetKey();
  if (key == keys::kEscape) {
    CancelDialog();
    return;
  }
  char choice = key < keys::kExtended ? UpperCase(ShortString(1, static_cast<char>(key)))[0] : 0;
  switch (choice) {
    case 'B':
      RequestStamp = ReadRequestStamp(kStampFileBulletin);
      gSession.selectBulletin = true;
      break;
    case 'P':
      if (gSettings.myCallsign.size() > kSelectionPatternMax) {
        WriteAt(2, 2, "Callsign too long for a personal selection.");
        ClearToEndOfLine();
        Delay(kRefusalShowMs);
        CancelDialog();
        return;
      }
      RequestStamp = ReadRequestStamp(kStampFilePersonal);
      gSession.selectPersonal = true;
      break;
    case 'S':
      if (!AskSearchArgument()) {
        CancelDialog();
        return;
      }
      RequestStamp = ReadRequestStamp(kStampFileAll);
      gSession.selectSearch = true;
      break;
    default:
      RequestStamp = ReadRequestStamp(kStampFileAll);
      gSession.selectAll = true;
      break;
  }
  CloseModeWindow();
  WriteLine();
  SetTncMode(TncMode::kMonitorOn);

  gSession.directoryRequested = true;
  SetTncMode(TncMode::kConnect);
}

void KeepDirectoryStamp() {
  if (ListWholeAndKept()) RequestStamp = ListedStamp;
  WriteRequestStamp();
}

void SendSelectCommand() {
  CaptureRequestStamp = true;
  ListedStamp.clear();
  ShortString expression;
  if (!BuildSelectionExpression(CurrentSelectionKind(), RequestStamp, PatternText(), expression)) {
    // The dialog refuses such input; nothing else can make one.
    WriteLine("Selection too long.");
    EndSession();
    return;
  }
  gDirectoryRequest.selectAnswerDue = true;
  WriteText(SelectCommandPacket(expression));
}

void SendDirectoryCommand() {
  ShowEvent(kRequestingDirectoryEvent);
  WriteLine();
  gDirectoryRequest.headerBytesAtBlockStart = gHeaderDecoder.headerBytes;
  gDirectoryRequest.blockDue = true;
  WriteText(ShortString(kDirectoryCommand, sizeof kDirectoryCommand));
}

void HandleSelectResponse(const uint8_t* info, int32_t length) {
  gDirectoryRequest.selectAnswerDue = false;
  uint8_t count[2] = {0, 0};  // a short response reads its missing bytes as 0
  for (int32_t i = 0; i < 2 && i < length; ++i) count[i] = info[i];
  gSession.filesSelected = static_cast<uint16_t>(count[0] | count[1] << 8);
  ShowEvent(kSelectingEvent, DecimalText(gSession.filesSelected));
  if (gSession.filesSelected != 0) {
    DropOpenHeader();
    SendDirectoryCommand();
    OpenSatelliteDirectoryFile();
    return;
  }
  RequestStamp = LongToBytes(ClockSeconds());
  WriteLine("Select List Empty");
  WriteLine();
  EndSession();
  WriteRequestStamp();
}

void HandleDirectoryData(const uint8_t* info, int32_t length) {
  for (int32_t i = 0; i < length; ++i) FeedDirectoryByte(info[i]);
}

void HandleDirectoryDataEnd() {
  gDirectoryRequest.blockDue = false;
  // The list ends once the headers received whole reach what was selected (a header cut
  // between blocks counts only when its end arrives), or on a block that carried no header
  // byte at all: asking for another block could go on for ever. A block that only goes on
  // with a header begun before is progress.
  bool blockBroughtNothing =
      gHeaderDecoder.headerBytes == gDirectoryRequest.headerBytesAtBlockStart;
  if (HeadersCompleted >= gSession.filesSelected || blockBroughtNothing) {
    CompleteDirectoryList();
    return;
  }
  SendDirectoryCommand();
}

// The time adjustment dialog of F6, F7 and F8: the time now, the stamp and the difference in
// hours, and a new difference typed by the operator.
#include <cstdint>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/windows.h"
#include "shell/settings.h"
#include "store/stamps.h"
#include "store/time_conv.h"
#include "store/typed_number.h"
#include "tnc/tnc_modes.h"

namespace {

constexpr int64_t kSecondsPerHour = 3600;
constexpr size_t kAnswerMax = 80;
constexpr char kDifferencePrompt[] = "Enter a new \"Difference\" in hours (CR to Quit): ";

// The offset is widened to 64 bits before the multiplication. 'E' adds it and any other letter
// subtracts it: 2 hours with 'E' gives the clock plus 7200 seconds.
int64_t OperatorNow() {
  int64_t offset = static_cast<int64_t>(gSettings.clockOffsetHours) * kSecondsPerHour;
  int64_t now = ClockSeconds();
  return gSettings.clockOffsetDirection == 'E' ? now + offset : now - offset;
}

void ShowStampTimes(const std::string& fileName, int64_t now, int32_t stamp, int64_t difference) {
  SelectColour(0x70, 0x1E);
  WriteAt(3, 2, "Time Now");
  WriteAt(3, 4, fileName);
  WriteAt(3, 6, "Diference");
  SelectColour(0x70, 0x1F);
  WriteAt(14, 2, ": " + TimeText(ClampToTime(now)));
  WriteAt(14, 4, ": " + TimeText(stamp));
  WriteAt(14, 6, ": " + DecimalText(ClampToTime(difference)) + " Hours.");
  WriteLine();
}

// The typed difference in hours; false for an empty line.
bool AskDifference(int32_t& hours) {
  // Text that does not parse brings the prompt back on a cleared line; only an empty line leaves
  // without a number.
  for (;;) {
    WriteAt(3, 8, kDifferencePrompt);
    ClearToEndOfLine();
    ShortString answer = ReadLine(kAnswerMax);
    if (answer.empty()) return false;
    if (ParseDecimalAnswer(answer, hours)) return true;
  }
}

}  // namespace

void AdjustRequestStamp(const std::string& fileName) {
  // The monitor is off while the dialog runs, so each way out below has to switch it on again.
  SetTncMode(TncMode::kMonitorOff);
  int32_t stamp = 0;
  // With no stamp file there is no difference to show: one is created with the clock's time and
  // the dialog is skipped.
  if (!ReadStampFile(fileName, stamp)) {
    (void)WriteStampFile(fileName, ClockSeconds());
    SetTncMode(TncMode::kMonitorOn);
    return;
  }
  int64_t now = OperatorNow();
  // A stamp 5400 seconds behind gives 1 and one 5400 seconds ahead gives -1.
  int64_t difference = (now - stamp) / kSecondsPerHour;  // truncated toward zero

  OpenLargeModeWindow(fileName);
  ShowStampTimes(fileName, now, stamp, difference);
  int32_t hours = 0;
  if (!AskDifference(hours)) {
    CloseModeWindow();
    SetTncMode(TncMode::kMonitorOn);
    return;
  }
  int64_t base = hours <= difference ? now : stamp;
  // The product is formed in 64 bits, since a large typed number of hours times 3600 would
  // overflow 32.
  int32_t newStamp = ClampToTime(base - static_cast<int64_t>(hours) * kSecondsPerHour);

  HideCursor();
  SelectColour(0x70, 0x1B);
  bool written = SaveStampFile(fileName, newStamp);
  if (written) {
    WriteAt(3, 10, "New " + fileName + " is: " + TimeText(newStamp));
  } else {
    WriteAt(3, 10, "*** " + fileName + " not written ***");
  }
  WriteAt(14, 12, "<Press Any Key to continued>");
  WaitAnyKey();
  ShowCursor();
  CloseModeWindow();
  // The failure line inside the dialog goes with its window, so it is repeated once that is
  // closed.
  if (!written) ReportStampNotWritten(fileName);
  SetTncMode(TncMode::kMonitorOn);
}

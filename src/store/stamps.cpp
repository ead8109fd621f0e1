// RequestStamp and CaptureRequestStamp: set when a directory request starts (the stamp read
// from the file of its kind), replaced by ListedStamp, the first header listed after a select
// command, once that select's list is whole, set to the PC clock when a select finds nothing,
// and written back when the session ends.
#include "store/stamps.h"

#include "ftl0/session.h"
#include "screen/console.h"
#include "shell/dos.h"
#include "store/time_conv.h"

ShortString RequestStamp(4, '\0');
bool CaptureRequestStamp = false;
ShortString ListedStamp;

namespace {
constexpr size_t kStampLineMax = 80;
}  // namespace

void ResetRequestStamps() {
  RequestStamp = ShortString(4, '\0');
  CaptureRequestStamp = false;
  ListedStamp.clear();
}

ShortString StampFileText(int32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint32_t bits = static_cast<uint32_t>(value);
  ShortString text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  return text;
}

bool SaveStampFile(const std::string& fileName, int32_t value) {
  TextFile file;
  if (RewriteText(file, fileName) != kFileOk) return false;
  (void)WriteTextLine(file, StampFileText(value));
  return CloseText(file) == kFileOk;
}

void ReportStampNotWritten(const std::string& fileName) {
  WriteLine("*** " + fileName + " not written ***");
}

bool WriteStampFile(const std::string& fileName, int32_t value) {
  if (SaveStampFile(fileName, value)) return true;
  ReportStampNotWritten(fileName);
  return false;
}

bool ReadStampFile(const std::string& fileName, int32_t& value) {
  value = 0;
  TextFile file;
  if (OpenTextRead(file, fileName) != kFileOk) return false;
  ShortString line;
  (void)ReadTextLine(file, kStampLineMax, line);
  (void)CloseText(file);
  if (!ParseNumber("$" + line, value)) value = 0;
  return true;
}

ShortString ReadRequestStamp(const std::string& fileName) {
  int32_t value = 0;
  if (!ReadStampFile(fileName, value)) {
    value = ClockSeconds();
    (void)WriteStampFile(fileName, value);
  }
  return LongToBytes(value);
}

std::string RequestStampFileName() {
  if (gSession.selectPersonal) return kStampFilePersonal;
  if (gSession.selectBulletin) return kStampFileBulletin;
  return kStampFileAll;
}

void WriteRequestStamp() {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(RequestStamp.data());
  int32_t value = RequestStamp.size() >= 4 ? BytesToLong(bytes) : 0;
  (void)WriteStampFile(RequestStampFileName(), value);
}

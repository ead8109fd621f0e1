// The request time stamps: one file per kind of directory request, the stamp of the current
// request, and the adjustment dialog.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text.h"

inline constexpr char kStampFileAll[] = "ORTIME.ALL";       // all files and search
inline constexpr char kStampFilePersonal[] = "ORTIME.MY";   // personal
inline constexpr char kStampFileBulletin[] = "ORTIME.BUL";  // bulletins

// The stamp of the current directory request: four bytes, least significant first, as the
// select command carries it.
extern ShortString RequestStamp;
// Set by the select command: the next listing line takes its upload time as ListedStamp.
extern bool CaptureRequestStamp;
// The upload time of the first header listed since the last select (empty until one is), the
// newest of its list: the request's stamp once that select's whole list has come and is kept,
// never before, so that a list cut short is asked for again.
extern ShortString ListedStamp;

void ResetRequestStamps();

// The stamp file's line: eight upper-case hexadecimal digits, most significant first.
ShortString StampFileText(int32_t value);
// Creates or replaces the file with `value`; false when it could not be written, the old
// content then being kept.
[[nodiscard]] bool SaveStampFile(const std::string& fileName, int32_t value);
// The line in the terminal area that says a stamp file could not be written.
void ReportStampNotWritten(const std::string& fileName);
// SaveStampFile, reporting a failure.
bool WriteStampFile(const std::string& fileName, int32_t value);
// The value of a stamp file's first line; 0 when it does not parse. False when the file could
// not be opened.
bool ReadStampFile(const std::string& fileName, int32_t& value);

// The stamp of the file, as four bytes; a missing file is created with the PC clock's time.
ShortString ReadRequestStamp(const std::string& fileName);
// The file of the current selection kind.
std::string RequestStampFileName();
// Writes RequestStamp to the file of the current selection kind.
void WriteRequestStamp();
// The time adjustment dialog for one stamp file (F6, F7, F8).
void AdjustRequestStamp(const std::string& fileName);

// The TNC's text towards the station: lines end with CR or with CR LF as configured, and the
// TNC keeps track of whether its cursor is at the start of a line, so that its messages and
// prompt begin on a line of their own.
#include "softtnc/soft_tnc.h"

std::string SoftTncLineEnd(const SoftTnc& tnc) {
  return tnc.options.crLf ? "\r\n" : "\r";
}

void SoftTncEmit(SoftTnc& tnc, const std::string& text) {
  if (tnc.options.silent || text.empty()) return;
  tnc.station->ToStation(text, false);
  const char last = text.back();
  tnc.atLineStart = last == '\r' || last == '\n';
}

void SoftTncPrintLine(SoftTnc& tnc, const std::string& text) {
  if (!tnc.atLineStart) SoftTncEmit(tnc, SoftTncLineEnd(tnc));
  SoftTncEmit(tnc, text + SoftTncLineEnd(tnc));
}

void SoftTncPrompt(SoftTnc& tnc, bool newLine) {
  if (newLine || !tnc.atLineStart) SoftTncEmit(tnc, SoftTncLineEnd(tnc));
  SoftTncEmit(tnc, tnc.options.prompt);
}

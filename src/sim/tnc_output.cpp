// The TNC's text towards the station: lines end with CR or with CR LF as configured, and the
// TNC keeps track of whether its cursor is at the start of a line, so that its messages and
// prompt begin on a line of their own.
#include "sim/sim_parts.h"

std::string TncLineEnd(const SimWorld& world) {
  return world.config.crLf ? "\r\n" : "\r";
}

void TncEmit(SimWorld& world, const std::string& text) {
  if (world.config.faults.tncSilent || text.empty()) return;
  EmitToStation(world, text, false);
  const char last = text.back();
  world.tnc.atLineStart = last == '\r' || last == '\n';
}

void TncPrintLine(SimWorld& world, const std::string& text) {
  if (!world.tnc.atLineStart) TncEmit(world, TncLineEnd(world));
  TncEmit(world, text + TncLineEnd(world));
}

void TncPrompt(SimWorld& world, bool newLine) {
  if (newLine || !world.tnc.atLineStart) TncEmit(world, TncLineEnd(world));
  TncEmit(world, world.config.prompt);
}

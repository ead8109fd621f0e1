// The TNC command sections of ORBLINK.CNF: the lines between a marker line and
// "*** END_CMD_SETUP", sent to the TNC one by one.
#pragma once

#include "screen/text.h"

// Sends every section that starts with a line equal to `marker` (upper case). The file is
// read afresh each time; nothing is sent when it cannot be opened.
void SendCommandSection(const ShortString& marker);

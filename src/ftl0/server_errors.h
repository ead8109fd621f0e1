// The names of the error codes the satellite's file server sends with an upload error, an
// upload refusal or a download error.
#pragma once

#include <cstdint>

#include "screen/text.h"

// The FTL0 name of `code`; "UNKNOWN ERROR CODE" for 0 and codes above 16.
ShortString ServerErrorName(uint16_t code);

/*
 * Looks up an error code's name in a table indexed by the code itself, so the order of the entries
 * must not change.
 */
#include "ftl0/server_errors.h"

namespace {

// Indexed by code; 5 and 11 share one name.
constexpr const char* kServerErrorNames[] = {
    "UNKNOWN ERROR CODE",
    "ER_ILL_FORMED_CMD",
    "ER_BAD_CONTINUE",
    "ER_SERVER_FSYS",
    "ER_NO_SUCH_FILE_NUMBER",
    "ER_SELECTION_EMPTY",
    "ER_MANDATORY_FIELD_MISSING",
    "ER_NO_PFH",
    "ER_POORLY_FORMED_SEL",
    "ER_ALREADY_LOCKED",
    "ER_NO_SUCH_DESTINATION",
    "ER_SELECTION_EMPTY",
    "ER_FILE_COMPLETE",
    "ER_NO_ROOM",
    "ER_BAD_HEADER",
    "ER_HEADER_CHECK",
    "ER_BODY_CHECK",
};

// Seventeen entries, so codes 0 to 16 are inside the table; 17 and above take entry 0.
constexpr uint16_t kNamedCodes = sizeof kServerErrorNames / sizeof kServerErrorNames[0];

}  // namespace

ShortString ServerErrorName(uint16_t code) {
  return code < kNamedCodes ? kServerErrorNames[code] : kServerErrorNames[0];
}

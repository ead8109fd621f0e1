/*
 * Checks the lookup from server error code to name against a table of every code from 0 to 17 and
 * two far larger ones. Codes 5 and 11 share a name; 0 and the codes above 16 get the fallback
 * text.
 */
#include "ftl0/server_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerErrorName, NamesEveryCodeAsFtl0Does) {
  struct Case {
    uint16_t code;
    const char* name;
  } cases[] = {
      {0, "UNKNOWN ERROR CODE"},
      {1, "ER_ILL_FORMED_CMD"},
      {2, "ER_BAD_CONTINUE"},
      {3, "ER_SERVER_FSYS"},
      {4, "ER_NO_SUCH_FILE_NUMBER"},
      {5, "ER_SELECTION_EMPTY"},
      {6, "ER_MANDATORY_FIELD_MISSING"},
      {7, "ER_NO_PFH"},
      {8, "ER_POORLY_FORMED_SEL"},
      {9, "ER_ALREADY_LOCKED"},
      {10, "ER_NO_SUCH_DESTINATION"},
      {11, "ER_SELECTION_EMPTY"},
      {12, "ER_FILE_COMPLETE"},
      {13, "ER_NO_ROOM"},
      {14, "ER_BAD_HEADER"},
      {15, "ER_HEADER_CHECK"},
      {16, "ER_BODY_CHECK"},
      {17, "UNKNOWN ERROR CODE"},
      {255, "UNKNOWN ERROR CODE"},
      {65535, "UNKNOWN ERROR CODE"},
  };
  // The streamed code tells which row failed, since several rows expect the same name.
  for (const Case& c : cases) EXPECT_EQ(ServerErrorName(c.code), c.name) << c.code;
}

}  // namespace

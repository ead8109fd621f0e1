// A file as a ground station prepares it for upload, made with the simulator's own header
// encoder: a PACSAT header with the extended items of a message (file number 0, blank file
// name, upload time 0, both check values right), then the body.
#pragma once

#include <string>

#include "sim/pacsat_header.h"

inline std::string UploadFile(const std::string& body, const std::string& title = "Test upload") {
  SimFile file;
  file.source = "N0CALL";
  file.destination = "ALL";
  file.title = title;
  file.userFileName = "MSG.TXT";
  file.createTime = 1796000000;
  file.modifyTime = file.createTime;
  file.body = body;
  return EncodePacsatHeader(file) + body;
}

// Bodies of the demonstration satellite's packed files, made the way ground stations make
// them: a gzip stream and a PKZIP archive of deflated files, both through zlib. The same input
// gives the same bytes every time.
#pragma once

#include <string>
#include <utility>
#include <vector>

// `data` as one gzip member.
std::string GzipBody(const std::string& data);
// A PKZIP archive holding `files` (name, content), deflated, all with the same fixed time.
std::string ZipBody(const std::vector<std::pair<std::string, std::string>>& files);

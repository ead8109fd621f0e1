// Select and directory commands. A select keeps the list of the files its expression chose,
// newest upload first (a station that takes the first listed upload time as its next stamp
// then asks only for what is newer). Each directory command sends the headers of the next few
// files of that list as data packets of seeded sizes, so headers are split across packets, and
// closes the block with a data end; once the list is used up a block is the data end alone.
// With headers split across blocks, a block ends at a seeded byte of the headers it took and
// the rest opens the next block. A malformed expression selects nothing: the select response
// says 0 files.
#include <algorithm>

#include "sim/pacsat_header.h"
#include "sim/select_expression.h"
#include "sim/sim_parts.h"

namespace {

constexpr uint8_t kTypeData = 0;
constexpr uint8_t kTypeDataEnd = 1;
constexpr uint8_t kTypeSelectResponse = 17;

std::vector<PacsatItem> ItemsOfFile(const SimFile& file) {
  std::vector<PacsatItem> items;
  size_t length = 0;
  if (!ParsePacsatHeader(FileHeaderBytes(file), items, length)) items.clear();
  return items;
}

}  // namespace

void ServerSelectCommand(SimWorld& world, const std::string& info) {
  SimServer& server = world.server;
  server.selected = true;
  server.selectList.clear();
  server.selectPosition = 0;
  server.headerBytesLeft.clear();
  std::vector<SelectStep> steps;
  if (!ParseSelectExpression(info, steps)) {
    ++world.stats.malformedSelects;
  } else {
    std::vector<const SimFile*> chosen;
    for (const SimFile& file : world.store.files) {
      if (SelectMatches(steps, ItemsOfFile(file))) chosen.push_back(&file);
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const SimFile* a, const SimFile* b) {
      return a->uploadTime != b->uploadTime ? a->uploadTime > b->uploadTime : a->number > b->number;
    });
    for (const SimFile* file : chosen) server.selectList.push_back(file->number);
  }
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(server.selectList.size(), 0xFFFF));
  ServerSendPacket(world, kTypeSelectResponse, LittleEndianBytes(count, 2));
}

void ServerDirectoryCommand(SimWorld& world, const std::string&) {
  SimServer& server = world.server;
  const SimConfig& config = world.config;
  std::string headers;
  if (server.selected && server.selectPosition < server.selectList.size()) {
    const uint32_t wanted =
        RandomBetween(world.random, std::max<uint32_t>(config.headersPerBlockMin, 1),
                      std::max<uint32_t>(config.headersPerBlockMax, 1));
    for (uint32_t i = 0; i < wanted && server.selectPosition < server.selectList.size(); ++i) {
      const SimFile* file = FindStoreFile(world.store, server.selectList[server.selectPosition++]);
      if (file != nullptr) headers += FileHeaderBytes(*file);
    }
  }
  if (config.splitHeadersAcrossBlocks) {
    headers = server.headerBytesLeft + headers;
    const size_t cut =
        headers.empty() ? 0 : RandomBetween(world.random, 1, static_cast<uint32_t>(headers.size()));
    server.headerBytesLeft = headers.substr(cut);
    headers.resize(cut);
  }
  const uint32_t most = std::clamp<uint32_t>(config.directoryPacketMax, 1, 2047);
  const uint32_t least = std::clamp<uint32_t>(config.directoryPacketMin, 1, most);
  size_t sent = 0;
  while (sent < headers.size()) {
    const size_t size =
        std::min<size_t>(RandomBetween(world.random, least, most), headers.size() - sent);
    ServerSendPacket(world, kTypeData, headers.substr(sent, size));
    sent += size;
  }
  ServerSendPacket(world, kTypeDataEnd, "");
}

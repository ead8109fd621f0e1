/*
 * Gives each test its own temporary folder and points gPlatform at doubles held by the fixture, so
 * platform calls land on objects a test can script and inspect. SetUp makes the folder before the
 * file layer that works in it; TearDown clears gPlatform before freeing that layer.
 */
#include "support/platform_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/linux_platform.h"
#include "platform/video.h"

namespace fs = std::filesystem;

std::string MakeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "orblink-test-XXXXXX").string();
  // mkdtemp rewrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return "";
  return buffer.data();
}

void RemoveTree(const std::string& folder) {
  std::error_code ignored;
  // The name is empty when MakeTempFolder failed; the error_code overload reports a failed removal
  // without throwing.
  if (!folder.empty()) fs::remove_all(folder, ignored);
}

std::string SharedFixturesFolder() {
  fs::path path = fs::path(ORBLINK_SHARED_DIR) / "fixtures";
  return fs::is_directory(path) ? path.string() : "";
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string SeededBytes(size_t size, uint32_t seed) {
  std::string bytes;
  uint32_t state = seed * 2654435761u + 977u;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // The cast keeps bits 23 to 30, as the low bits of such a generator repeat quickly. Seed 0
    // starts at 977, steps to 97615414 and gives 11 as its first byte.
    bytes += static_cast<char>(state >> 23);
  }
  return bytes;
}

void PlatformFixture::SetUp() {
  folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  ownedFiles_ = std::make_unique<FaultyFiles>(MakeStationFolder(folder));
  files = ownedFiles_.get();
  clock.AddActor(&terminal);
  clock.AddActor(&serial);
  gPlatform = Platform{};
  gPlatform.terminal = &terminal;
  gPlatform.clock = &clock;
  gPlatform.files = files;
  gPlatform.process = &process;
  gPlatform.serial = &serial;
  SetTerminationHandler(nullptr);
  ResetVideoMemory();
}

void PlatformFixture::TearDown() {
  gPlatform = Platform{};
  SetTerminationHandler(nullptr);
  ownedFiles_.reset();
  RemoveTree(folder);
}

std::string PlatformFixture::ReadStationFile(const std::string& name) const {
  return ReadWholeFile(folder + "/" + name);
}

void PlatformFixture::WriteStationFile(const std::string& name, const std::string& content) const {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out << content;
}

bool PlatformFixture::StationFileExists(const std::string& name) const {
  return fs::exists(folder + "/" + name);
}

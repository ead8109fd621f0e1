// Helpers of the directory tests: file headers built from items, directory files written and
// read behind the program's back, and an actor that looks at the screen at chosen virtual
// times (while the program sits in a delay or waits for a key).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/scrollback.h"
#include "platform/doubles/scripted_terminal.h"
#include "platform/doubles/virtual_clock.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "store/directory_entry.h"
#include "support/station_fixture.h"

namespace directory_test {

// The scroll-back's logical lines as text, up to their CR.
inline std::vector<std::string> ScrollbackLines() {
  std::vector<std::string> lines;
  for (int line = 1; line <= gScrollback.available; ++line) {
    const ScreenCell* cells = gScrollback.ring[ScrollbackSlot(line)];
    std::string text;
    for (int cell = 1; cell <= kScrollbackCells && cells[cell].character != 13; ++cell) {
      text += static_cast<char>(cells[cell].character);
    }
    lines.push_back(text);
  }
  return lines;
}

inline std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

struct Item {
  uint8_t id;
  std::string data;
};

// One item as the published header carries it: id low, id high (0), length, data.
inline std::string ItemBytes(const Item& item) {
  return std::string{static_cast<char>(item.id), '\0', static_cast<char>(item.data.size())} +
         item.data;
}

// 0xAA 0x55, the items, the end item.
inline std::string HeaderBytes(const std::vector<Item>& items) {
  std::string bytes = "\xAA\x55";
  for (const Item& item : items) bytes += ItemBytes(item);
  return bytes + std::string(3, '\0');
}

// The header of `items` with a body checksum item and, last, a header checksum item that
// holds: the 16-bit sum of the header's bytes, the checksum's own two bytes taken as 0.
// PutHeaderChecksum fills in a header whose last item is its header checksum item.
inline void PutHeaderChecksum(std::string& header) {
  const size_t checksumAt = header.size() - 3 - 2;  // the item's data, before the end item
  header[checksumAt] = header[checksumAt + 1] = '\0';
  uint16_t sum = 0;
  for (char c : header) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
  header[checksumAt] = static_cast<char>(sum & 0xFF);
  header[checksumAt + 1] = static_cast<char>(sum >> 8);
}

inline std::string SealedHeader(std::vector<Item> items) {
  items.push_back({0x09, std::string("\x34\x12")});
  items.push_back({0x0A, std::string(2, '\0')});
  std::string bytes = HeaderBytes(items);
  PutHeaderChecksum(bytes);
  return bytes;
}

// The usual items of a user file.
inline std::vector<Item> UserItems(uint32_t fileNumber, uint32_t uploadTime,
                                   const std::string& destination = "ALL",
                                   const std::string& title = "Hello") {
  return {{0x01, Le32(fileNumber)},
          {0x02, "NAME0001"},
          {0x04, Le32(1000 + fileNumber)},
          {0x10, "K1ABC"},
          {0x12, Le32(uploadTime)},
          {0x13, std::string(1, '\0')},
          {0x14, destination},
          {0x22, title}};
}

// A header with the usual items of a user file and no checksum items.
inline std::string UserHeader(uint32_t fileNumber, uint32_t uploadTime,
                              const std::string& destination = "ALL",
                              const std::string& title = "Hello") {
  return HeaderBytes(UserItems(fileNumber, uploadTime, destination, title));
}

inline DirectoryEntry Entry(int32_t fileNumber, int32_t uploadTime, int32_t fileSize = 100,
                            const std::string& title = "T") {
  DirectoryEntry entry;
  entry.fileNumber = fileNumber;
  entry.uploadTime = uploadTime;
  entry.fileSize = fileSize;
  entry.title = title;
  entry.source = "K1ABC";
  entry.destination = "ALL";
  return entry;
}

inline std::string Records(const std::vector<DirectoryEntry>& entries) {
  std::string bytes;
  for (const DirectoryEntry& entry : entries) {
    uint8_t record[kDirectoryEntrySize];
    EncodeDirectoryEntry(entry, record);
    bytes.append(reinterpret_cast<const char*>(record), kDirectoryEntrySize);
  }
  return bytes;
}

inline std::vector<DirectoryEntry> Entries(const std::string& bytes) {
  std::vector<DirectoryEntry> entries;
  for (size_t at = 0; at + kDirectoryEntrySize <= bytes.size(); at += kDirectoryEntrySize) {
    DirectoryEntry entry;
    DecodeDirectoryEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at), entry);
    entries.push_back(entry);
  }
  return entries;
}

// Runs a check the first time the screen shows a text, looking at every millisecond of virtual
// time (a text shown and taken away again without the clock moving is not seen).
class ShownProbe : public Actor {
 public:
  void When(const std::string& text, std::function<void()> check) {
    checks_.push_back({text, std::move(check)});
  }
  bool AllSeen() const { return checks_.empty(); }
  uint64_t NextEventMs() override { return checks_.empty() ? kNever : last_ + 1; }
  void RunUntil(uint64_t nowMs) override {
    last_ = nowMs;
    while (!checks_.empty() && ScreenShows(checks_.front().first)) {
      auto check = std::move(checks_.front().second);
      checks_.erase(checks_.begin());
      check();
    }
  }

 private:
  uint64_t last_ = 0;
  std::vector<std::pair<std::string, std::function<void()>>> checks_;
};

// Looks at the screen each time the program takes a key: the program then shows what it
// waits on. Wraps the fixture's terminal.
class KeyWatch : public Terminal {
 public:
  explicit KeyWatch(Terminal& inner) : inner_(inner) {}
  // Runs `check` before the first key taken while the screen shows `text`, in order.
  void When(const std::string& text, std::function<void()> check) {
    checks_.push_back({text, std::move(check)});
  }
  bool AllSeen() const { return checks_.empty(); }
  std::function<void()> beforeEachKey;

  bool KeyReady() override { return inner_.KeyReady(); }
  KeyCode ReadKey() override {
    while (!checks_.empty() && ScreenShows(checks_.front().first)) {
      auto check = std::move(checks_.front().second);
      checks_.erase(checks_.begin());
      check();
    }
    if (beforeEachKey) beforeEachKey();
    return inner_.ReadKey();
  }
  int Refresh(bool now) override { return inner_.Refresh(now); }
  void Bell() override { inner_.Bell(); }
  int VideoMode() override { return inner_.VideoMode(); }
  void Suspend() override { inner_.Suspend(); }
  void Resume() override { inner_.Resume(); }

 private:
  Terminal& inner_;
  std::vector<std::pair<std::string, std::function<void()>>> checks_;
};

// Each character of `typed` is pressed while the screen shows `text` (a prompt stays on the
// screen while its answer is typed).
inline void TypeWhenShown(ScriptedTerminal& terminal, const std::string& text,
                          const std::string& typed) {
  for (char c : typed) terminal.PressWhenShown(text, static_cast<uint8_t>(c));
}

// `count` characters of screen row `row` from column `column` (1-based).
inline std::string CellText(int column, int row, int count) {
  std::string text;
  for (int c = column; c < column + count && c <= kScreenColumns; ++c) {
    text += static_cast<char>(VideoCell(c, row).character);
  }
  return text;
}

// A station whose screen is looked at during delays (probe) and before keys (watch), its PC
// clock at `epochSeconds`.
class WatchedStation : public StationFixture {
 protected:
  explicit WatchedStation(int64_t epochSeconds) : epochSeconds_(epochSeconds) {}
  void SetUp() override {
    StationFixture::SetUp();
    clock.SetEpochSeconds(epochSeconds_);
    clock.AddActor(&probe);
    gPlatform.terminal = &watch;
  }
  void TearDown() override {
    clock.RemoveActor(&probe);
    StationFixture::TearDown();
  }
  ShownProbe probe;          // texts shown during a delay
  KeyWatch watch{terminal};  // texts shown while a key is awaited

 private:
  int64_t epochSeconds_;
};

}  // namespace directory_test

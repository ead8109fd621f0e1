// The simulated file server through the TNC on virtual time: login, select and directory,
// download, upload.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <set>

#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "sim/upload_check.h"
#include "sim_harness.h"
#include "support/upload_file.h"

namespace {

constexpr int64_t kNow = 700000000;  // 1992-03-08

SimConfig WithStore(uint32_t files) {
  SimConfig config;
  config.seed = 42;
  config.satelliteClockSeconds = kNow;
  config.radioBitsPerSecond = 9600;
  // Binary uploads pass 0x11 and 0x13: a TNC in transparent mode without XON/XOFF flow.
  config.softwareFlow = false;
  config.files = GenerateSimFiles(files, 7, kNow, "N0CALL");
  return config;
}

// One directory block: the data packets' info bytes, how many data packets, and whether the
// block ended with a data end.
struct Block {
  std::string bytes;
  std::vector<size_t> packetSizes;
  // Stays false when the wait ran out. Callers need it to tell a used-up list, which still brings
  // a data end, from a server that stopped answering.
  bool ended = false;
};

Block DirectoryBlock(SimHarness& sim) {
  // Taken before the request goes out, so the loop below sees just the packets that came in answer
  // to it and not those of earlier blocks.
  const size_t from = sim.packets.size();
  sim.SendPacket(15, std::string(4, '\0'));
  Block block;
  block.ended = sim.WaitForPacket(1, 120000);
  for (size_t i = from; i < sim.packets.size(); ++i) {
    if (sim.packets[i].type == 0) {
      block.bytes += sim.packets[i].info;
      block.packetSizes.push_back(sim.packets[i].info.size());
    }
  }
  return block;
}

uint32_t SelectCount(SimHarness& sim, const std::string& expression) {
  sim.SendPacket(16, expression);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be used in a
  // function that returns one.
  EXPECT_TRUE(sim.WaitForPacket(17, 60000));
  const std::string& info = sim.packets.back().info;
  EXPECT_EQ(info.size(), 2u);
  // The count comes low byte first: 0x2C 0x01 is 44 + 256 = 300. The casts keep a byte of 0x80 or
  // more from turning negative where char is signed; 0xC8 would otherwise count as -56 and not
  // 200.
  return static_cast<uint8_t>(info[0]) | static_cast<uint8_t>(info[1]) << 8;
}

std::string DataOf(const SimHarness& sim, size_t from) {
  std::string data;
  for (size_t i = from; i < sim.packets.size(); ++i) {
    if (sim.packets[i].type == 0) data += sim.packets[i].info;
  }
  return data;
}

TEST(SimServer, LoginResponseFollowsTheCarrier) {
  SimConfig config = WithStore(3);
  config.loginDelayMs = 800;
  SimHarness sim(config);
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  ASSERT_EQ(sim.packets.size(), 1u);
  const TestPacket& login = sim.packets[0];
  EXPECT_EQ(login.type, 2);
  ASSERT_EQ(login.info.size(), 5u);
  // Borrows the header reader to decode the number: the four time bytes are wrapped as item 1 with
  // length 4 behind the 0xAA 0x55 start. The zero byte is added as a string of its own because a
  // literal would end there.
  const uint32_t time = static_cast<uint32_t>(
      ItemNumber("\xAA\x55\x01" + std::string(1, '\0') + "\x04" + login.info.substr(0, 4), 1));
  // The satellite's clock runs on with virtual time from kNow, so a login a few seconds into the
  // run must show a slightly later time.
  EXPECT_GE(time, kNow + 1);
  EXPECT_LE(time, kNow + 5);
  EXPECT_EQ(static_cast<uint8_t>(login.info[4]), 0x04);
  // The link-up time is kept in microseconds and the packet time in milliseconds, hence the
  // division before the 800 ms delay is added.
  EXPECT_GE(login.atMs, sim.World().stats.lastLinkUpUs / 1000 + 800);
}

TEST(SimServer, DirectoryListsTheSelectionNewestFirstInSplitBlocks) {
  SimHarness sim(WithStore(300));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  const uint32_t count = SelectCount(sim, SelectAll(0));
  ASSERT_EQ(count, 300u);

  std::vector<std::string> headers;
  bool splitSeen = false;
  int blocks = 0;
  // With at most 5 headers in a block, 300 headers need 60 blocks or more. The limit of 400 ends
  // the loop if the server stops making progress.
  while (headers.size() < count && blocks < 400) {
    const Block block = DirectoryBlock(sim);
    ++blocks;
    ASSERT_TRUE(block.ended);
    ASSERT_FALSE(block.bytes.empty());
    std::vector<std::string> inBlock;
    ASSERT_TRUE(SplitHeaders(block.bytes, inBlock)) << "a block ends inside a header";
    EXPECT_LE(inBlock.size(), 5u);
    // A packet boundary that is not a header boundary.
    std::set<size_t> headerEnds;
    size_t end = 0;
    // Collects the running totals of the header sizes. With headers of 120 and 130 bytes these are
    // 120 and 250; a first packet of 200 bytes ends at neither, which shows a header split between
    // packets.
    for (const std::string& h : inBlock) headerEnds.insert(end += h.size());
    size_t at = 0;
    for (size_t size : block.packetSizes) {
      at += size;
      EXPECT_LE(size, 256u);
      if (!headerEnds.count(at)) splitSeen = true;
    }
    headers.insert(headers.end(), inBlock.begin(), inBlock.end());
  }
  ASSERT_EQ(headers.size(), 300u);
  EXPECT_TRUE(splitSeen);

  std::set<uint32_t> numbers;
  for (size_t i = 0; i < headers.size(); ++i) {
    numbers.insert(ItemNumber(headers[i], kItemFileNumber));
    if (i > 0) {
      // Equal upload times are allowed next to each other, as files may share a second.
      EXPECT_GE(ItemNumber(headers[i - 1], kItemUploadTime),
                ItemNumber(headers[i], kItemUploadTime))
          << "not newest first at " << i;
    }
    SimFile* file = nullptr;
    for (SimFile& f : sim.World().store.files) {
      if (f.number == ItemNumber(headers[i], kItemFileNumber)) file = &f;
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(headers[i], FileHeaderBytes(*file));
  }
  // A set drops repeats, so 300 numbers from 300 headers mean that no file was listed twice.
  EXPECT_EQ(numbers.size(), 300u);

  // The list is used up: a further block is the data end alone.
  const Block after = DirectoryBlock(sim);
  EXPECT_TRUE(after.ended);
  EXPECT_TRUE(after.packetSizes.empty());

  // Nothing is strictly later than the newest upload time listed.
  EXPECT_EQ(SelectCount(sim, SelectAll(ItemNumber(headers[0], kItemUploadTime))), 0u);
  // One second less lets the newest file in, and nothing else, which shows that the comparison is
  // strict on both sides of that time.
  EXPECT_EQ(SelectCount(sim, SelectAll(ItemNumber(headers[0], kItemUploadTime) - 1)), 1u);
}

TEST(SimServer, HeadersSplitAcrossBlocksArriveWholeOverTheBlocks) {
  SimConfig config = WithStore(60);
  config.splitHeadersAcrossBlocks = true;
  SimHarness sim(config);
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  ASSERT_EQ(SelectCount(sim, SelectAll(0)), 60u);
  std::string all;
  int cutInsideAHeader = 0;
  int withoutAHeaderStart = 0;
  for (int blocks = 0; blocks < 500; ++blocks) {
    const Block block = DirectoryBlock(sim);
    ASSERT_TRUE(block.ended);
    if (block.bytes.empty()) break;  // the list is used up
    all += block.bytes;
    std::vector<std::string> whole;
    // Tries all bytes received so far, not just this block. It fails while the last header is
    // still incomplete, which counts the blocks that end inside one; the same call after the loop
    // must succeed.
    if (!SplitHeaders(all, whole)) ++cutInsideAHeader;
    if (block.bytes.find("ªU") == std::string::npos) ++withoutAHeaderStart;
  }
  std::vector<std::string> headers;
  ASSERT_TRUE(SplitHeaders(all, headers));
  ASSERT_EQ(headers.size(), 60u);
  for (const std::string& header : headers) {
    const SimFile* file = nullptr;
    for (const SimFile& f : sim.World().store.files) {
      if (f.number == ItemNumber(header, kItemFileNumber)) file = &f;
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(header, FileHeaderBytes(*file));
  }
  EXPECT_GT(cutInsideAHeader, 0);
  EXPECT_GT(withoutAHeaderStart, 0) << "no block carried only part of a header";
}

TEST(SimServer, SelectionsCountWhatTheyShould) {
  SimHarness sim(WithStore(200));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  // The stamp lies 15 days back, 1296000 s before kNow, so that part of the store is too old and
  // the time term has something to exclude.
  const uint32_t stamp = kNow - 15 * 86400;
  uint32_t bulletins = 0, personal = 0, search = 0;
  for (const SimFile& f : sim.World().store.files) {
    // Counts by hand what the server should find. A file at exactly the stamp is left out because
    // the comparison is strict, and short headers are left out because they carry no destination
    // for a pattern to match.
    if (f.uploadTime <= stamp || f.shortHeader) continue;
    if (f.destination.rfind("ALL", 0) == 0) ++bulletins;
    if (f.destination.find("N0CALL") != std::string::npos) ++personal;
    if (f.destination.find("W1") != std::string::npos) ++search;
  }
  // With no bulletins or personal files in the store the comparisons below could hold as 0 against
  // 0 and prove nothing.
  ASSERT_GT(bulletins, 0u);
  ASSERT_GT(personal, 0u);
  EXPECT_EQ(SelectCount(sim, SelectDestination("all*", stamp)), bulletins);
  EXPECT_EQ(SelectCount(sim, SelectDestination("*n0call*", stamp)), personal);
  EXPECT_EQ(SelectCount(sim, SelectDestination("*w1*", stamp)), search);
}

TEST(SimServer, MalformedSelectSelectsNothing) {
  SimHarness sim(WithStore(20));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  // The term announces a value of 4 bytes and brings one. The server still answers, with a count
  // of 0, so a station that waits for the response is not left hanging.
  EXPECT_EQ(SelectCount(sim, std::string("\x90\x12\x00\x04\x00", 5)), 0u);
  EXPECT_EQ(sim.World().stats.malformedSelects, 1u);
  const Block block = DirectoryBlock(sim);
  EXPECT_TRUE(block.ended);
  EXPECT_TRUE(block.packetSizes.empty());
}

TEST(SimServer, DownloadFromAnOffset) {
  SimConfig config = WithStore(10);
  config.files[3].body = std::string(5000, 'q');
  SimHarness sim(config);
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  const SimFile& file = sim.World().store.files[3];
  const std::string whole = FileContents(file);
  const size_t from = sim.packets.size();
  sim.SendPacket(8, LittleEndian(file.number, 4) + LittleEndian(1000, 4) + std::string(1, '\0'));
  ASSERT_TRUE(sim.WaitForPacket(1));
  // The offset counts from the start of the header, so 1000 skips the whole header if it is
  // shorter than that and the rest from the body.
  EXPECT_EQ(DataOf(sim, from), whole.substr(1000));
  // The closing packet, type 11, must not come on its own after the data end. The server sends it
  // once the station has acknowledged with type 12, and the file then counts as downloaded.
  EXPECT_EQ(sim.World().stats.packetsFromServer[11], 0u);
  sim.SendPacket(12, std::string(1, '\0'));
  ASSERT_TRUE(sim.WaitForPacket(11, 10000));
  EXPECT_EQ(sim.packets.back().info, "");
  EXPECT_EQ(sim.World().store.files[3].timesDownloaded, 1u);
}

TEST(SimServer, DownloadErrorsOfTheServer) {
  SimHarness sim(WithStore(10));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  const SimFile& file = sim.World().store.files[0];
  const uint32_t size = static_cast<uint32_t>(FileContents(file).size());
  const struct {
    const char* name;
    std::string info;
    uint8_t type;
    std::string answer;
  } cases[] = {
      {"unknown number", LittleEndian(0xABCDE, 4) + LittleEndian(0, 4) + std::string(1, '\0'), 9,
       "\x04"},
      {"offset past the end",
       LittleEndian(file.number, 4) + LittleEndian(size + 1, 4) + std::string(1, '\0'), 9, "\x02"},
      {"command too short", LittleEndian(file.number, 4), 9, "\x01"},
      {"offset at the end",
       LittleEndian(file.number, 4) + LittleEndian(size, 4) + std::string(1, '\0'), 1, ""},
  };
  for (const auto& c : cases) {
    const size_t from = sim.packets.size();
    sim.SendPacket(8, c.info);
    // Waits for whatever comes first, so a wrong packet type is shown by the checks below and not
    // hidden behind a timeout.
    ASSERT_TRUE(sim.RunUntil([&] { return sim.packets.size() > from; }, 10000)) << c.name;
    EXPECT_EQ(sim.packets[from].type, c.type) << c.name;
    EXPECT_EQ(sim.packets[from].info, c.answer) << c.name;
  }
}

// Sends `file` as a new upload; true when the server answered the data end.
bool Upload(SimHarness& sim, const std::string& file, uint8_t answer) {
  // File number 0 asks for a new file, and the length must be that of header and body together. No
  // data may go out before the server's go, type 4.
  sim.SendPacket(3, LittleEndian(0, 4) + LittleEndian(static_cast<uint32_t>(file.size()), 4));
  if (!sim.WaitForPacket(4, 10000)) return false;
  // Pieces of 128 bytes, the last one shorter: 300 bytes go as 128, 128 and 44.
  for (size_t at = 0; at < file.size(); at += 128) sim.SendPacket(0, file.substr(at, 128));
  sim.SendPacket(1, "");
  return sim.WaitForPacket(answer, 10000);
}

TEST(SimServer, NewUploadJoinsTheStoreAsTheSatelliteKeepsIt) {
  SimHarness sim(WithStore(10));
  sim.EnterCommandMode();
  // Lower case and with an SSID on purpose: the uploader item checked further down must come out
  // as plain N0CALL.
  sim.SendLine("mycall n0call-3");
  ASSERT_TRUE(sim.ConnectAndLogin());
  const uint32_t expected = sim.World().store.nextFileNumber;
  std::string body;
  // 7 is odd, so the first 256 steps go through all 256 byte values once, 0x11, 0x13 and zero
  // included. The upload has to carry them unchanged.
  for (int i = 0; i < 300; ++i) body += static_cast<char>(i * 7);
  const std::string sent = UploadFile(body, "Greetings");
  const std::string sentHeader = sent.substr(0, sent.size() - body.size());
  sim.SendPacket(3, LittleEndian(0, 4) + LittleEndian(static_cast<uint32_t>(sent.size()), 4));
  ASSERT_TRUE(sim.WaitForPacket(4, 10000));
  EXPECT_EQ(sim.packets.back().info, LittleEndian(expected, 4) + LittleEndian(0, 4));
  for (size_t at = 0; at < sent.size(); at += 128) sim.SendPacket(0, sent.substr(at, 128));
  // The server doesn't answer data packets, so there is nothing to wait for; the pause lets the
  // last of them arrive before the partial upload is looked at.
  sim.RunMs(200);
  ASSERT_EQ(sim.World().store.partialUploads.size(), 1u);
  EXPECT_EQ(sim.World().store.partialUploads[0].bytes, sent);
  sim.SendPacket(1, "");
  ASSERT_TRUE(sim.WaitForPacket(6, 10000));
  EXPECT_EQ(sim.packets.back().info, "");
  EXPECT_TRUE(sim.World().store.partialUploads.empty());

  const SimFile& stored = sim.World().store.files.back();
  EXPECT_EQ(stored.number, expected);
  EXPECT_EQ(stored.body, body);
  EXPECT_EQ(stored.destination, "ALL");
  EXPECT_EQ(stored.title, "Greetings");
  EXPECT_GT(stored.uploadTime, static_cast<uint32_t>(kNow));

  // The newest file now: a select for anything newer than the old newest lists it alone, with
  // the items the server set.
  uint32_t newest = 0;
  // Leaves out the last file, which is the upload itself. Writing the bound as i + 1 avoids
  // subtracting from an unsigned size.
  for (size_t i = 0; i + 1 < sim.World().store.files.size(); ++i) {
    newest = std::max(newest, sim.World().store.files[i].uploadTime);
  }
  ASSERT_EQ(SelectCount(sim, SelectAll(newest)), 1u);
  const Block block = DirectoryBlock(sim);
  std::vector<std::string> headers;
  ASSERT_TRUE(SplitHeaders(block.bytes, headers));
  ASSERT_EQ(headers.size(), 1u);
  const std::string& listed = headers[0];
  // The server writes its number, time and uploader into the header as sent, without changing its
  // length. The stated file size therefore still holds, while the header check value is new.
  EXPECT_EQ(listed.size(), sentHeader.size());
  EXPECT_EQ(ItemNumber(listed, kItemFileNumber), expected);
  EXPECT_EQ(ItemNumber(listed, kItemUploadTime), stored.uploadTime);
  EXPECT_EQ(ItemData(listed, kItemUploader), "N0CALL");
  EXPECT_EQ(ItemNumber(listed, kItemFileSize), sent.size());
  EXPECT_EQ(ItemNumber(listed, kItemHeaderChecksum), HeaderChecksum(listed));
  EXPECT_EQ(ItemData(listed, kItemTitle), "Greetings");

  // Its download is that header and the body as sent.
  const size_t from = sim.packets.size();
  sim.SendPacket(8, LittleEndian(expected, 4) + LittleEndian(0, 4) + std::string(1, '\0'));
  ASSERT_TRUE(sim.WaitForPacket(1));
  EXPECT_EQ(DataOf(sim, from), listed + body);
}

TEST(SimServer, UploadWhoseHeaderDoesNotHoldIsRefusedAtTheDataEnd) {
  SimHarness sim(WithStore(3));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  std::string broken = UploadFile("body");
  // The header stays intact and one letter of the body changes, so it no longer fits the body
  // check value. That is refused with 0x10, while a file without any header gets 0x07.
  broken.back() = 'B';
  const struct {
    std::string file;
    std::string code;
  } cases[] = {{"Plain text, no header\r\n", "\x07"}, {broken, "\x10"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Upload(sim, c.file, 7)) << c.file;
    EXPECT_EQ(sim.packets.back().info, c.code);
  }
  EXPECT_TRUE(sim.World().store.partialUploads.empty());
  EXPECT_EQ(sim.World().store.files.size(), 3u);
  EXPECT_EQ(sim.World().stats.uploadsCompleted, 0u);
}

TEST(SimServer, UploadContinuesAfterALostLink) {
  SimHarness sim(WithStore(3));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  const std::string body = UploadFile(std::string(300, 'u'));
  const uint32_t size = static_cast<uint32_t>(body.size());
  sim.SendPacket(3, LittleEndian(0, 4) + LittleEndian(size, 4));
  ASSERT_TRUE(sim.WaitForPacket(4, 10000));
  // The go packet holds the file number and then the offset, four bytes each. The number is read
  // as a made-up item of length 4 and is needed to continue after the loss.
  const uint32_t number = static_cast<uint32_t>(
      ItemNumber("\xAA\x55\x01" + std::string(1, '\0') + "\x04" + sim.packets.back().info, 1));
  sim.SendPacket(0, body.substr(0, 128));
  // 128 and 72 bytes make 200, which is the offset the server must name when the upload is taken
  // up again.
  sim.SendPacket(0, body.substr(128, 72));
  sim.RunMs(500);
  sim.EnterCommandMode();
  sim.SendLine("Disconn");
  ASSERT_TRUE(sim.RunUntil([&] { return !sim.Carrier(); }, 5000));
  ASSERT_EQ(sim.World().store.partialUploads.size(), 1u);
  EXPECT_EQ(sim.World().store.partialUploads[0].bytes.size(), 200u);

  sim.SendLine("connect PACSAT-12");
  ASSERT_TRUE(sim.WaitForPacket(2, 10000));
  // Continuing means naming the old number with the full length of the file, not the length of the
  // rest. The server answers with the same number and with the offset from which it still needs
  // data.
  sim.SendPacket(3, LittleEndian(number, 4) + LittleEndian(size, 4));
  ASSERT_TRUE(sim.WaitForPacket(4, 10000));
  EXPECT_EQ(sim.packets.back().info, LittleEndian(number, 4) + LittleEndian(200, 4));
  for (size_t at = 200; at < body.size(); at += 128) sim.SendPacket(0, body.substr(at, 128));
  sim.SendPacket(1, "");
  ASSERT_TRUE(sim.WaitForPacket(6, 10000));
  EXPECT_EQ(sim.World().store.files.back().number, number);
  EXPECT_EQ(sim.World().store.files.back().body, std::string(300, 'u'));

  // Now complete: continuing it again is refused, as is a number the server never gave, and
  // a partial upload continued with another length.
  const uint32_t other = sim.World().store.nextFileNumber;
  // Opens an upload of 50 bytes and leaves it without data, so that `other` is a known partial
  // file. Continuing it with 51 bytes gets the same code as an unknown number, 0x02, while a
  // completed file gets 0x0C.
  sim.SendPacket(3, LittleEndian(0, 4) + LittleEndian(50, 4));
  ASSERT_TRUE(sim.WaitForPacket(4, 10000));
  const struct {
    uint32_t number, length;
    std::string answer;
  } cases[] = {{number, size, "\x0C"}, {0x7777, size, "\x02"}, {other, 51, "\x02"}};
  for (const auto& c : cases) {
    sim.SendPacket(3, LittleEndian(c.number, 4) + LittleEndian(c.length, 4));
    ASSERT_TRUE(sim.WaitForPacket(5, 10000));
    EXPECT_EQ(sim.packets.back().info, c.answer) << c.number;
  }
}

TEST(SimServer, UploadOfTheWrongLengthIsAnError) {
  SimHarness sim(WithStore(3));
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  sim.SendPacket(3, LittleEndian(0, 4) + LittleEndian(100, 4));
  ASSERT_TRUE(sim.WaitForPacket(4, 10000));
  // One byte short of the 100 announced. The server notices at the data end, answers with an error
  // packet (type 5) and drops what it had.
  sim.SendPacket(0, std::string(99, 'x'));
  sim.SendPacket(1, "");
  ASSERT_TRUE(sim.WaitForPacket(5, 10000));
  EXPECT_EQ(sim.packets.back().info, "\x10");
  EXPECT_TRUE(sim.World().store.partialUploads.empty());
  EXPECT_EQ(sim.World().store.files.size(), 3u);
}

TEST(SimServer, IdleLinkIsDropped) {
  SimConfig config = WithStore(3);
  config.idleTimeoutMs = 120000;
  SimHarness sim(config);
  sim.EnterCommandMode();
  ASSERT_TRUE(sim.ConnectAndLogin());
  const uint64_t up = sim.clock.NowMs();
  ASSERT_TRUE(sim.RunUntil([&] { return !sim.Carrier(); }, 200000));
  // The idle time may have begun a little before the login was seen here, so a second less than
  // the full 120 s is accepted.
  EXPECT_GE(sim.clock.NowMs() - up, 119000u);
  EXPECT_EQ(sim.World().stats.idleDrops, 1u);
  sim.RunMs(100);
  const std::string text = sim.Text();
  const std::string end = "\r*** DISCONNECTED\rcmd:";
  // Guards the subtraction below, which would wrap around if the text were shorter than the
  // expected ending.
  ASSERT_GT(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// The whole of a gzip member, inflated; false when it is not one.
bool Gunzip(const std::string& packed, std::string& data) {
  z_stream stream{};
  // 15 is the largest window and the added 16 makes zlib accept a gzip wrapper and nothing else.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
  // The output buffer is 1 MiB. Longer data would not reach the end of the stream in the single
  // call below, and the result would be false.
  data.assign(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(data.data());
  stream.avail_out = static_cast<uInt>(data.size());
  // Demands the end of the stream, where zlib has checked the CRC and length of the gzip trailer,
  // and that no bytes follow the member.
  const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0;
  data.resize(stream.total_out);
  inflateEnd(&stream);
  return whole;
}

// The names of a PKZIP archive's members, each checked by reading it whole.
std::vector<std::string> ZipMembers(const std::string& archive) {
  std::vector<std::string> names;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 means that libzip does not free the buffer. It reads from `archive` directly, so the
  // string must stay in place until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) {
    // A failed open leaves the source with the caller, who must free it. After a successful open
    // it belongs to the archive, and zip_close releases it.
    if (source != nullptr) zip_source_free(source);
    return names;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_file_t* member = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (member == nullptr || zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      continue;
    }
    std::string content(stat.size, '\0');
    if (zip_fread(member, content.data(), stat.size) == static_cast<zip_int64_t>(stat.size)) {
      names.push_back(stat.name);
    }
    zip_fclose(member);
  }
  zip_close(zip);
  zip_error_fini(&error);
  return names;
}

TEST(SimServer, DemoStoreIsBelievable) {
  // The callsigns go in as lower case and must come out in capitals, which the satellite's name
  // and the destinations counted below both depend on.
  const SimConfig demo = DemoSimConfig("n0call", "pacsat-12", kNow);
  EXPECT_EQ(demo.satelliteCallsign, "PACSAT-12");
  EXPECT_GE(demo.files.size(), 30u);
  int toStation = 0, toAll = 0, big = 0, logs = 0, gzipped = 0, gzippedToStation = 0, zips = 0;
  for (const SimFile& f : demo.files) {
    SCOPED_TRACE(f.userFileName);
    toStation += f.destination == "N0CALL";
    toAll += f.destination.rfind("ALL", 0) == 0;
    big += f.body.size() > 100000;
    logs += f.shortHeader;
    EXPECT_LT(f.uploadTime, static_cast<uint32_t>(kNow));
    EXPECT_GT(f.uploadTime, static_cast<uint32_t>(kNow - 30 * 86400));
    // Every file but the satellite's own logs (whose short header carries an upload time
    // without the other items of a message) passes the check a server makes of an upload.
    if (!f.shortHeader) {
      EXPECT_EQ(CheckUploadedFile(FileContents(f)), 0);
    }
    if (f.compression == 3) {
      std::string text;
      EXPECT_TRUE(Gunzip(f.body, text));
      // The packed body must be smaller than its text, and the text must have no zero byte, so
      // that a station can show it after unpacking.
      EXPECT_GT(text.size(), f.body.size());
      EXPECT_EQ(text.find('\0'), std::string::npos);
      ++gzipped;
      gzippedToStation += f.destination == "N0CALL";
    }
    if (f.compression == 2) {
      EXPECT_EQ(ZipMembers(f.body), std::vector<std::string>{"TLMDEC.BAS"});
      ++zips;
    }
  }
  EXPECT_GE(toStation, 3);
  EXPECT_GE(toAll, 8);
  EXPECT_GE(big, 2);
  EXPECT_GE(logs, 3);
  EXPECT_GE(gzipped, 2);
  EXPECT_GE(gzippedToStation, 1);
  EXPECT_EQ(zips, 1);
  // The same every time: the demonstration is repeatable.
  const SimConfig again = DemoSimConfig("n0call", "pacsat-12", kNow);
  ASSERT_EQ(again.files.size(), demo.files.size());
  for (size_t i = 0; i < demo.files.size(); ++i) {
    // Compared inside EXPECT_TRUE so that a failure prints the index and not two whole files, some
    // of them over 100000 bytes.
    EXPECT_TRUE(FileContents(again.files[i]) == FileContents(demo.files[i])) << i;
  }
}

}  // namespace

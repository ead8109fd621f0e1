// Writes the fuzz targets' seed corpora: `fuzz_corpus FOLDER` makes FOLDER/<target>/<name> for
// each target, from the simulator's satellite files and headers, FTL0 exchanges framed as its
// server frames them, and the project's example configurations. The corpora in the repository
// are this program's output (tools/run-fuzzers --corpus makes them again).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/telnet.h"
#include "sim/demo_config.h"
#include "sim/pacsat_header.h"
#include "softtnc/agw_frame.h"
#include "store/directory_entry.h"
#include "store/file_header.h"
#include "store/stamps.h"

namespace fs = std::filesystem;

namespace {

// Passed to the file generator and the login packet, so the program itself puts no current time
// into the seeds and a later run does not change them on that account.
constexpr int64_t kNow = 1796083200;  // 2026-12-01

// main sets this from its argument before the first corpus function runs; Write is what reads it.
fs::path gFolder;

// Makes the target's folder on first use and replaces a seed that is already there. Binary mode
// matters because the seeds hold zero bytes and their own CR LF.
void Write(const std::string& target, const std::string& name, const std::string& content) {
  fs::create_directories(gFolder / target);
  std::ofstream out(gFolder / target / name, std::ios::binary);
  out << content;
}

// Reads a file below ORBLINK_SOURCE_DIR, which the build has to define as a string literal. The
// bytes come back unchanged; a file that cannot be opened reads as empty text.
std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(ORBLINK_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Frames `info` with two header bytes: the low eight bits of its length, then the upper length
// bits in the top three bits beside the type in the low five. 300 bytes of type 0 give 2C 20,
// since 300 is 0x12C. A length above 2047 or a type above 31 would not fit; the callers here stay
// far below both.
std::string Packet(uint8_t type, const std::string& info) {
  std::string packet;
  packet += static_cast<char>(info.size() & 0xFF);
  packet += static_cast<char>(((info.size() >> 8) << 5) | type);
  return packet + info;
}

// Four bytes of time and one byte 4 make an info of five bytes, so the packet starts 05 02. Each
// receive seed opens with it, and the AGW data frame carries it too.
std::string Login() {
  return Packet(2, LittleEndianBytes(static_cast<uint32_t>(kNow), 4) + "\x04");
}

// The data packets of `bytes` in pieces of `size`.
std::string DataPackets(const std::string& bytes, size_t size) {
  std::string packets;
  // The last piece is whatever remains: 300 bytes in pieces of 128 give 128, 128 and 44. Empty
  // `bytes` give no packet at all, and `size` must not be 0 or the loop would not advance.
  for (size_t at = 0; at < bytes.size(); at += size) packets += Packet(0, bytes.substr(at, size));
  return packets;
}

// Count, seed and time are fixed. The corpora index files 0 to 2 directly, so the count must not
// fall below three.
std::vector<SimFile> Files() {
  std::vector<SimFile> files = GenerateSimFiles(4, 11, kNow, "N0CALL");
  // The length 6 is needed because the literal holds a zero byte: without it the string would end
  // after four bytes. The body changes before anything is encoded, so every corpus built from
  // these files sees the same one.
  files[1].body = std::string("\xAA\x55\x11\x13\x00\x01", 6) + files[1].body;  // marks in a body
  return files;
}

void HeaderDecoderCorpus(const std::vector<SimFile>& files) {
  std::string all;
  for (const SimFile& file : files) all += EncodePacsatHeader(file);
  Write("header_decoder", "headers", all);
  // A copy, so that the short form does not reach the other corpora.
  SimFile log = files[0];
  log.shortHeader = true;
  Write("header_decoder", "short_header", EncodePacsatHeader(log));
  // False starts before a real header: AA and 55 kept apart by text, the first 90 bytes of the
  // joined headers, and an AA repeated before its 55. The complete header at the end gives a
  // decoder something to find after them.
  Write("header_decoder", "junk_between",
        std::string("\xAA junk \x55", 8) + all.substr(0, 90) + "\xAA\xAA\x55" +
            EncodePacsatHeader(files[2]));
}

void FileHeaderCorpus(const std::vector<SimFile>& files) {
  Write("file_header", "satellite_file", FileContents(files[0]));
  Write("file_header", "marks_in_body", FileContents(files[1]));
  Write("file_header", "cut_header", FileContents(files[2]).substr(0, 40));
  // The header is filled in completely before SealFileHeader gets it together with the body. The
  // same body then follows the encoded header, so a change to either belongs before the seal.
  FileHeader message;
  message.source = "N0CALL";
  message.uploader = "N0CALL";
  message.uploadTime = 0;
  message.downloadCount = 0;
  message.destinations = {{"ALL", std::string(6, ' '), 0}};
  message.expireTime = 0;
  message.priority = 0;
  message.title = "Hello from the station";
  const std::string body = "Hello.\r\n";
  SealFileHeader(message, body);
  Write("file_header", "composed_message", EncodeFileHeader(message) + body);
}

// Each seed starts with one byte outside the packets: 0 for the directory, 1 for the downloads, 2
// for the uploads. The packets after it are the server's side of the exchange, beginning with the
// login.
void ReceiveCorpus(const std::vector<SimFile>& files) {
  std::string headers;
  for (const SimFile& file : files) headers += EncodePacsatHeader(file);
  // The joined headers are halved by byte count, not at the end of a header, and sent in pieces of
  // 200 and then 77. Headers can therefore run across packets and across the empty type 1 packet
  // that closes each half.
  std::string directory = Login() + Packet(17, LittleEndianBytes(4, 2)) +
                          DataPackets(headers.substr(0, headers.size() / 2), 200) + Packet(1, "") +
                          DataPackets(headers.substr(headers.size() / 2), 77) + Packet(1, "") +
                          Packet(17, LittleEndianBytes(0, 2));
  // The zero byte needs the counted constructor; as a literal, "\0" would add nothing. The "\x01"
  // and "\x02" of the other seeds have no such trouble.
  Write("ftl0_receive", "directory", std::string(1, '\0') + directory);
  const std::string file = FileContents(files[1]);
  Write("ftl0_receive", "download",
        "\x01" + Login() + DataPackets(file, 244) + Packet(1, "") + Packet(11, ""));
  Write("ftl0_receive", "download_error", "\x01" + Login() + Packet(9, "\x04"));
  // Only the first 300 bytes are sent, as packets of 128, 128 and 44, and a type 10 packet stands
  // where the full download has its type 1.
  Write("ftl0_receive", "download_aborted",
        "\x01" + Login() + DataPackets(file.substr(0, 300), 128) + Packet(10, ""));
  Write("ftl0_receive", "upload",
        "\x02" + Login() + Packet(4, LittleEndianBytes(0x2C1, 4) + LittleEndianBytes(0, 4)) +
            Packet(6, ""));
  Write("ftl0_receive", "upload_refused", "\x02" + Login() + Packet(7, "\x07"));
}

// Builds one fixed-size record for each file. The texts are cut to 6 and 21 characters before they
// go into the entry.
void DirectoryFileCorpus(const std::vector<SimFile>& files) {
  std::string records;
  for (const SimFile& file : files) {
    DirectoryEntry entry;
    entry.fileNumber = static_cast<int32_t>(file.number);
    entry.fileSize = static_cast<int32_t>(FileContents(file).size());
    entry.destination = file.destination.substr(0, 6);
    entry.source = file.source.substr(0, 6);
    entry.uploadTime = static_cast<int32_t>(file.uploadTime);
    entry.title = file.title.substr(0, 21);
    entry.keywords = file.keywords.substr(0, 21);
    uint8_t record[kDirectoryEntrySize];
    EncodeDirectoryEntry(entry, record);
    // The explicit length keeps zero bytes inside a record from ending it early.
    records.append(reinterpret_cast<const char*>(record), kDirectoryEntrySize);
  }
  Write("directory_file", "by_time", std::string(1, '\0') + records);
  // After the full set come the first record a second time and then just its first 30 bytes. The
  // leading byte, 0 or 1, is not part of the records.
  Write("directory_file", "by_size_repeat_torn",
        "\x01" + records + records.substr(0, kDirectoryEntrySize) + records.substr(0, 30));
}

void ConfigurationCorpus() {
  Write("configuration", "example", ReadSource("examples/ORBLINK.CNF"));
  const std::string sim = ReadSource("examples/ORBLINK-SIM.CNF");
  Write("configuration", "simulator", sim);
  std::string options = sim;
  const size_t device = options.find("SIM");
  // Only the first "SIM" in the text is replaced. The test is needed because replace() throws when
  // given npos as its position; without a match the seed equals the plain simulator one.
  if (device != std::string::npos) {
    options.replace(device, 3,
                    "SIM:drop-at=20000,noise=1e-4,lose-byte=2840,refuse-upload=8,seed=7");
  }
  Write("configuration", "simulator_options", options);
}

void TelnetCorpus() {
  using namespace telnet;
  Write("telnet", "negotiation",
        Negotiation(kWill, kComPort) + Negotiation(kDo, kBinary) + Negotiation(kWill, kBinary) +
            Negotiation(kDont, kComPort) + Negotiation(kDo, 24));
  // The speed is 00 00 25 80, high byte first, which is 9600; its leading zeros are why the length
  // 4 is given. The IAC byte between the two texts is data, so it has to be framed as such to be
  // told from a command.
  Write("telnet", "modem_state",
        ComPortCommand(kServerOffset + kNotifyModemState, "\x80") +
            ComPortCommand(kServerOffset + kSetBaudRate, std::string("\x00\x00\x25\x80", 4)) +
            "data" + DataByte(kIac) + "more");
}

void KeyCorpus() {
  // Three bytes an input: flags (1: a curses KEY_ code, 4: the end of what was waiting), value.
  const auto key = [](uint8_t flags, int value) {
    // Low byte first, as the fuzzer puts the value together: 0x2592 becomes 92 25. The braces list
    // single characters, so zero bytes are kept.
    return std::string{static_cast<char>(flags), static_cast<char>(value & 0xFF),
                       static_cast<char>(value >> 8)};
  };
  // ESC with a letter right behind it; ESC with flag 4, which cuts it off from the `a` that
  // follows; and two ESCs before a digit, which is no letter and so cannot make an Alt key.
  Write(
      "key_decoder", "alt_and_escape",
      key(0, 27) + key(0, 'x') + key(4, 27) + key(0, 'a') + key(0, 27) + key(0, 27) + key(4, '1'));
  Write("key_decoder", "keys_and_text",
        key(1, 0410) + key(1, 0411) + key(1, 0522) + key(0, 0xE9) + key(0, 0x2592) + key(0, 127) +
            key(0, '\r') + key(4, 0x263A));
}

// Covers a full line of eight digits, a value with leading zeros (0000012C is 300), a short line
// without a line end (1F is 31), and text that is not hexadecimal, for which the fuzzer expects no
// particular number.
void StampCorpus() {
  Write("stamps", "stamp", StampFileText(0x6AD95200) + "\r\n");
  Write("stamps", "small", "0000012C\r\n");
  Write("stamps", "short_line_no_end", "1F");
  Write("stamps", "not_a_number", "  x12\r\nrest");
}

// Four frames in a row make one seed. Each sets only the fields it needs and leaves the others at
// the defaults of AgwFrame; the data frame holds a login packet, so its payload is binary.
void AgwCorpus() {
  AgwFrame registration;
  registration.kind = 'X';
  registration.callFrom = "N0CALL";
  AgwFrame connect;
  connect.kind = 'C';
  connect.callFrom = "PACSAT-12";
  connect.callTo = "N0CALL";
  connect.data = "*** CONNECTED With Station PACSAT-12\r";
  AgwFrame data;
  data.kind = 'D';
  data.pid = kAgwPidText;
  data.callFrom = "PACSAT-12";
  data.callTo = "N0CALL";
  data.data = Login();
  AgwFrame count;
  count.kind = 'Y';
  count.data = LittleEndianBytes(3, 4);
  Write("agw_frame", "session",
        EncodeAgwFrame(registration) + EncodeAgwFrame(connect) + EncodeAgwFrame(data) +
            EncodeAgwFrame(count));
}

}  // namespace

int main(int argc, char** argv) {
  // Without exactly one argument it ends with status 2 before anything is written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_corpus FOLDER\n");
    return 2;
  }
  gFolder = argv[1];
  // Generated once and shared, so the header, file, receive and directory seeds all describe the
  // same satellite files.
  const std::vector<SimFile> files = Files();
  HeaderDecoderCorpus(files);
  FileHeaderCorpus(files);
  ReceiveCorpus(files);
  DirectoryFileCorpus(files);
  ConfigurationCorpus();
  TelnetCorpus();
  KeyCorpus();
  StampCorpus();
  AgwCorpus();
  return 0;
}

/*
 * Builds the contents of a simulated satellite: DemoSimConfig returns a whole configuration with
 * the files of a fixed table and six logs, GenerateSimFiles just a list of as many random files as
 * asked for. Each seeds its own SimRandom and passes it by reference to the body makers, so every
 * draw moves the sequence on for what is made later. Adding, dropping or reordering a draw
 * therefore changes the files after it, times and text alike. Times are reckoned from the caller's
 * nowSeconds, and packed bodies go through GzipBody or ZipBody.
 */
#include "sim/demo_config.h"

#include <cctype>
#include <cstdio>

#include "sim/demo_bodies.h"
#include "sim/sim_random.h"

namespace {

constexpr const char* kCallsigns[] = {"G3ABC",  "W1AW",  "KB2M",   "JA1XYZ", "VK2DEF",
                                      "DL1GHI", "F6JKL", "PY2MNO", "ZS6PQR", "EA3STU"};
constexpr const char* kWords[] = {
    "satellite", "pass",     "antenna", "uplink",  "downlink", "orbit",   "signal",  "station",
    "beacon",    "files",    "report",  "weather", "grid",     "squares", "tonight", "morning",
    "elevation", "doppler",  "keps",    "update",  "thanks",   "QSL",     "tnc",     "packet",
    "software",  "received", "good",    "copy",    "the",      "and",     "with",    "from"};

std::string Upper(std::string text) {
  // toupper is undefined for negative values other than EOF, which a signed char above 0x7F would
  // be, hence the unsigned cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Lines of words, CR LF ended, about `size` bytes.
std::string TextBody(SimRandom& random, size_t size) {
  std::string body;
  std::string line;
  // Only finished lines count towards the size; the line still being filled when the loop ends is
  // dropped. A size of 0 draws nothing and gives an empty body.
  while (body.size() < size) {
    const char* word = kWords[RandomBetween(random, 0, std::size(kWords) - 1)];
    // The test leaves out the joining blank, so a line can reach 71 characters: 65 plus a word of
    // 5 passes as 70, then the blank is added. A word that does not fit starts the next line.
    if (line.size() + std::char_traits<char>::length(word) > 70) {
      body += line + "\r\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  // The body ends at exactly the wanted size, so the last line may be cut in mid-word or lose its
  // CR LF.
  body.resize(size);
  return body;
}

std::string BinaryBody(SimRandom& random, size_t size, const std::string& magic) {
  // The leading mark counts towards the size: 48000 bytes with a mark of 3 take 47997 draws.
  std::string body = magic;
  while (body.size() < size) body += static_cast<char>(RandomBetween(random, 0, 255));
  // Shortens the body only when the mark alone is longer than the size.
  body.resize(size);
  return body;
}

// How a demo file's body is made: text, random binary bytes behind a JPEG's mark, text
// compressed with gzip, or a PKZIP archive.
enum class DemoBody { kText, kBinary, kGzip, kZip };

struct DemoFile {
  const char* destination;  // "*" stands for the station's callsign
  const char* source;
  const char* title;
  const char* keywords;
  const char* userFileName;
  uint32_t size;  // of the text or the binary data before packing
  DemoBody body;
};

constexpr uint8_t kFileTypeText = 0x00;
constexpr uint8_t kFileTypeBinary = 0x10;
constexpr uint8_t kCompressionPkzip = 2;
constexpr uint8_t kCompressionGzip = 3;

// The order matters: it sets the file numbers, the rising upload times and which random draws each
// file gets. A new entry in the middle changes all that follow, one at the end only the logs.
constexpr DemoFile kDemoFiles[] = {
    {"ALL", "AMSAT", "Keplerian elements this week", "KEPS", "KEPS.TXT", 5400, DemoBody::kText},
    {"ALL", "AMSAT", "ANS-142 AMSAT news service", "ANS", "ANS142.TXT", 9800, DemoBody::kGzip},
    {"ALL", "W1AW", "Satellite schedule, next 30 days", "SCHED", "SCHED.TXT", 3100,
     DemoBody::kText},
    {"ALL", "G3ABC", "How I built my eggbeater antenna", "ANTENNA", "EGGBEAT.TXT", 14200,
     DemoBody::kText},
    {"ALL", "KB2M", "Picture of the ground station", "JPG", "GSTATION.JPG", 48000,
     DemoBody::kBinary},
    {"ALL", "JA1XYZ", "Sunset over Tokyo from orbit", "JPG", "SUNSET.JPG", 124000,
     DemoBody::kBinary},
    {"ALL", "VK2DEF", "Whole earth image", "JPG", "EARTH.JPG", 156000, DemoBody::kBinary},
    {"ALLUS", "W1AW", "Field day rules for satellites", "FD", "FDRULES.TXT", 6700, DemoBody::kText},
    {"ALLEU", "DL1GHI", "European satellite meeting", "MEET", "MEETING.TXT", 2300, DemoBody::kText},
    {"*", "G3ABC", "Re: your last upload", "", "REPLY.TXT", 850, DemoBody::kText},
    {"*", "W1AW", "QSL card on its way", "QSL", "QSL.TXT", 420, DemoBody::kText},
    {"*", "JA1XYZ", "Schedule for a sked", "SKED", "SKED.TXT", 1300, DemoBody::kText},
    {"*", "PY2MNO", "Telemetry decoder program", "ZIP", "TLMDEC.ZIP", 61000, DemoBody::kZip},
    {"*", "F6JKL", "Bonjour from Paris", "", "BONJOUR.TXT", 640, DemoBody::kText},
    {"*", "KB2M", "Log of our last passes", "LOG", "PASSLOG.TXT", 4100, DemoBody::kGzip},
    {"W1AW", "G3ABC", "Contest log", "LOG", "LOG.TXT", 2200, DemoBody::kText},
    {"G3ABC", "W1AW", "Re: Contest log", "LOG", "RELOG.TXT", 700, DemoBody::kText},
    {"KB2M", "ZS6PQR", "Greetings from South Africa", "", "HELLO.TXT", 510, DemoBody::kText},
    {"JA1XYZ", "VK2DEF", "Picture swap", "JPG", "SWAP.JPG", 22000, DemoBody::kBinary},
    {"DL1GHI", "EA3STU", "Meeting minutes", "", "MINUTES.TXT", 3600, DemoBody::kText},
    {"VK2DEF", "KB2M", "Doppler table", "", "DOPPLER.TXT", 1900, DemoBody::kText},
    {"EA3STU", "F6JKL", "Re: Meeting minutes", "", "RE_MIN.TXT", 980, DemoBody::kText},
    {"ZS6PQR", "PY2MNO", "Antenna pattern plot", "GIF", "PATTERN.GIF", 18000, DemoBody::kBinary},
    {"ALL", "EA3STU", "Station for sale", "SALE", "FORSALE.TXT", 1200, DemoBody::kText},
    {"ALL", "F6JKL", "Packet radio beginners guide", "GUIDE", "GUIDE.TXT", 21000, DemoBody::kGzip},
    {"ALL", "ZS6PQR", "Pass predictions for Africa", "PRED", "PREDICT.TXT", 4400, DemoBody::kText},
    {"F6JKL", "JA1XYZ", "Thanks for the contact", "", "THANKS.TXT", 330, DemoBody::kText},
    {"PY2MNO", "DL1GHI", "Software update", "", "UPDATE.TXT", 1500, DemoBody::kText},
    {"ALL", "KB2M", "Telemetry summary", "TLM", "TLMSUM.TXT", 7300, DemoBody::kText},
};

// A telemetry decoder as a ground station would pack it: the program's source, one file in
// a PKZIP archive.
std::string DecoderArchive(SimRandom& random, size_t size) {
  // The size covers the random text alone; the REM line adds 26 bytes, so 61000 becomes 61026
  // before packing.
  return ZipBody({{"TLMDEC.BAS", "10 REM Telemetry decoder\r\n" + TextBody(random, size)}});
}

void FillDemoBody(SimRandom& random, const DemoFile& demo, SimFile& file) {
  // A gzip body keeps the text type, since it is text once unpacked; the archive counts as binary.
  // Compression is set only for the two packed kinds, the others keep SimFile's default.
  file.fileType = demo.body == DemoBody::kText || demo.body == DemoBody::kGzip ? kFileTypeText
                                                                               : kFileTypeBinary;
  switch (demo.body) {
    case DemoBody::kText:
      file.body = TextBody(random, demo.size);
      break;
    case DemoBody::kBinary:
      file.body = BinaryBody(random, demo.size, "\xFF\xD8\xFF");
      break;
    case DemoBody::kGzip:
      file.body = GzipBody(TextBody(random, demo.size));
      file.compression = kCompressionGzip;
      break;
    case DemoBody::kZip:
      file.body = DecoderArchive(random, demo.size);
      file.compression = kCompressionPkzip;
      break;
  }
}

}  // namespace

SimConfig DemoSimConfig(const std::string& stationCallsign, const std::string& satelliteCallsign,
                        int64_t nowSeconds) {
  SimConfig config;
  config.seed = 1992;
  config.serialBitsPerSecond = 9600;
  // The demonstration station uses no flow control; binary uploads then pass XON and XOFF
  // bytes as data, as through a TNC with XFLOW off ("xflow on" in a section turns it on).
  config.softwareFlow = false;
  config.radioBitsPerSecond = 19200;
  config.frameOverheadBytes = 20;
  config.downlinkFrameBytes = 256;
  config.directoryPacketMin = 64;
  config.directoryPacketMax = 244;
  config.downloadPacketMin = 128;
  config.downloadPacketMax = 244;
  config.headersPerBlockMin = 2;
  config.headersPerBlockMax = 5;
  config.connectDelayMs = 1500;
  config.loginDelayMs = 700;
  config.busyChancePercent = 15;
  config.openDelayMs = 3000;
  config.openRepeatMs = 10000;
  config.beaconIntervalMs = 25000;
  config.satelliteCallsign = Upper(satelliteCallsign);
  // "PACSAT-12" gives "PACSAT" and so the broadcast callsign "PACSAT-11". Without a dash find
  // returns npos and the whole callsign is the base.
  const std::string base = config.satelliteCallsign.substr(0, config.satelliteCallsign.find('-'));
  config.broadcastCallsign = base + "-11";
  config.beaconTexts = {"PB: Empty", "PB: G3ABC\\D W1AW", "PB: KB2M", "PB: Empty", "PB: JA1XYZ\\D"};
  config.satelliteClockSeconds = nowSeconds;
  config.stationCallsign = Upper(stationCallsign);

  SimRandom random;
  SeedRandom(random, config.seed);
  // The times below are unsigned 32-bit seconds, so nowSeconds must lie more than 24 days after
  // the epoch or the subtraction wraps round.
  const uint32_t now = static_cast<uint32_t>(nowSeconds);
  uint32_t number = 0x1A0;
  uint32_t uploadTime = now - 24u * 86400;
  for (const DemoFile& demo : kDemoFiles) {
    // A fresh file on each pass keeps the compression of a packed file from passing to the next
    // one.
    SimFile file;
    file.number = number++;
    // Each upload comes 3 to 20 hours after the one before, so within the table a higher number
    // also means a later upload.
    uploadTime += RandomBetween(random, 3 * 3600, 20 * 3600);
    file.uploadTime = uploadTime;
    file.createTime = uploadTime - RandomBetween(random, 600, 86400);
    file.modifyTime = file.createTime;
    file.expireTime = uploadTime + 30u * 86400;
    // The name is the creation time in eight hex digits: 0x2B00001F becomes "2B00001F".
    file.name = Hex8(file.createTime);
    file.source = demo.source;
    // Only the first character is tested for the star; the callsign put in its place is already in
    // upper case.
    file.destination = demo.destination[0] == '*' ? config.stationCallsign : demo.destination;
    file.title = demo.title;
    file.keywords = demo.keywords;
    file.userFileName = demo.userFileName;
    file.latitude = 51.5;
    file.longitude = -0.1;
    FillDemoBody(random, demo, file);
    config.files.push_back(file);
  }
  // The satellite's own logs, with the short header.
  for (int day = 6; day >= 1; --day) {
    // Numbering goes on from the table's last file. Day 6 is uploaded 5 days and 23 hours before
    // now and is named "WE000106"; day 1 comes last, 23 hours before now, as "WE000101".
    SimFile log;
    log.number = number++;
    log.shortHeader = true;
    log.uploadTime = now - static_cast<uint32_t>(day) * 86400 + 3600;
    log.createTime = log.uploadTime - 86400;
    log.modifyTime = log.uploadTime;
    log.fileType = 0x03;
    char name[16];
    std::snprintf(name, sizeof name, "WE%06u", 100 + static_cast<unsigned>(day));
    log.name = name;
    log.body = BinaryBody(random, 4800, "");
    config.files.push_back(log);
  }
  return config;
}

// The same arguments repeat the same list, as the seed is the caller's and the clock is not read
// here. A count of 0 gives an empty list.
std::vector<SimFile> GenerateSimFiles(uint32_t count, uint64_t seed, int64_t nowSeconds,
                                      const std::string& stationCallsign) {
  SimRandom random;
  SeedRandom(random, seed);
  const std::string station = Upper(stationCallsign);
  const uint32_t now = static_cast<uint32_t>(nowSeconds);
  std::vector<SimFile> files;
  for (uint32_t i = 0; i < count; ++i) {
    SimFile file;
    file.number = 0x100 + i;
    // Uploads fall between a minute and 30 days ago, drawn separately for each file, so they do
    // not follow the file numbers. Creation can be a day earlier still, so nowSeconds must be at
    // least 31 days past the epoch.
    file.uploadTime = now - RandomBetween(random, 60, 30 * 86400);
    file.createTime = file.uploadTime - RandomBetween(random, 0, 86400);
    file.modifyTime = file.createTime;
    file.name = Hex8(file.createTime);
    // One draw of 100 shares out the files: 10 in 100 get the short header, 35 go to ALL, 10 to
    // ALLUS or ALLEU, 15 to the station and 30 to a listed callsign. A draw of 60, for example,
    // addresses the station.
    const uint32_t kind = RandomBetween(random, 0, 99);
    if (kind < 10) {
      // These files get no source, destination, title or user file name, and take no draws for
      // them.
      file.shortHeader = true;
      file.fileType = 0x03;
    } else {
      file.source = kCallsigns[RandomBetween(random, 0, std::size(kCallsigns) - 1)];
      if (kind < 45) {
        file.destination = "ALL";
      } else if (kind < 55) {
        file.destination = RandomBetween(random, 0, 1) == 0 ? "ALLUS" : "ALLEU";
      } else if (kind < 70) {
        file.destination = station;
      } else {
        // Drawn apart from the source, so a file may be addressed to its own sender.
        file.destination = kCallsigns[RandomBetween(random, 0, std::size(kCallsigns) - 1)];
      }
      file.title = "Message " + std::to_string(i) + " from " + file.source;
      if (RandomBetween(random, 0, 1) == 0) file.keywords = "TEST";
      file.userFileName = "MSG" + std::to_string(i) + ".TXT";
    }
    // The size is drawn before the words, and 0 is possible, so some files can have an empty body.
    file.body = TextBody(random, RandomBetween(random, 0, 3000));
    files.push_back(file);
  }
  return files;
}

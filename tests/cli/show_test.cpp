/*
 * Runs the show command on PACSAT files built in memory and checks its report, its exit code and
 * its error text. Message and Compressed fill a SimFile, FileContents turns that into header and
 * body bytes, and ShowTest writes them to the station folder before running the command on their
 * path. The cases then change, cut or lengthen those bytes, or ask for the body as a file with
 * --body. The final test calls GunzipBytes directly, without the fixture, for its size bound and
 * for joined and cut streams.
 */
#include "cli/show.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "cli/body_unpack.h"
#include "cli_fixture.h"
#include "sim/pacsat_header.h"
#include "store/file_header.h"

namespace {

using namespace std::string_literals;

// A message as the simulated satellite's server sends it (its header code is its own).
SimFile Message(const std::string& body) {
  SimFile file;
  file.number = 0x1A2B;
  file.name = "1A2B";
  file.source = "G0ABC";
  file.destination = "N0CALL";
  // This is midnight UTC on 1 December 2026, in seconds since 1970, and the report must show it as
  // 00:00:00  01-Dec-2026.
  file.uploadTime = 1796083200;
  file.title = "Pass report";
  file.body = body;
  return file;
}

// Builds a PKZIP archive wholly in memory: libzip writes into a buffer source, which is then read
// back as bytes.
std::string ZipArchive(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_open_from_source takes over the source and zip_close would free it. The extra reference
  // keeps the buffer alive so the finished archive can be read from it.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : files) {
    // The last argument, 0, leaves the content with the caller. libzip reads it no sooner than
    // zip_close, so the strings in files must live until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
  }
  // The archive is written here, not by zip_file_add, so the buffer must not be read before this
  // call.
  zip_close(archive);
  std::string bytes;
  zip_source_open(buffer);
  char chunk[4096];
  // The read returns 0 at the end and a negative value on failure; both end the loop.
  for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<size_t>(got));
  }
  zip_source_close(buffer);
  // Gives back the reference taken by zip_source_keep.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// Only marks the header with the compression kind. The body must arrive already packed, which also
// lets a test pair a kind with damaged data.
SimFile Compressed(uint8_t kind, const std::string& body) {
  SimFile file = Message(body);
  file.compression = kind;
  return file;
}

class ShowTest : public CliFixture {
 protected:
  // Writes the content under the given name, then runs show with the options before the path. The
  // name matters as well as the bytes, since the command judges a .DL file more strictly than a
  // .PDL or .XDL one.
  CommandResult Show(const std::string& name, const std::string& content,
                     std::vector<std::string> options = {}) {
    WriteStationFile(name, content);
    std::vector<std::string> line = {"show"};
    line.insert(line.end(), options.begin(), options.end());
    line.push_back(folder + "/" + name);
    return RunLine(line);
  }
};

TEST_F(ShowTest, ShowsEveryItemByNameTheChecksAndTheText) {
  SimFile file =
      Message("Dear N0CALL,\r\nthe pass went \x1b[2Jwell.\r\n73 \xe2\x80\x94 \xc3\xa9\r\n");
  file.title = "Pass \x1b]0;owned\x07report";
  // A latitude adds item 0x2E to the header. Its value is a little-endian double, so 1.0 must be
  // listed as 00 00 00 00 00 00 F0 3F.
  file.latitude = 1.0;
  const CommandResult r = Show("1A2B.DL", FileContents(file));
  EXPECT_EQ(r.code, kExitSuccess) << r.err;
  EXPECT_EQ(r.err, "");
  // Each part is looked for on its own, so this proves that the lines are present but not their
  // order.
  for (const char* part : {
           "1A2B.DL: PACSAT file header of ",
           "  0x01 file number         0x001A2B\n",
           "  0x02 file name           \"1A2B    \"\n",
           "  0x05 create time         0 (not set)\n",
           "  0x08 file type           0 (ASCII text)\n",
           "  0x10 source              \"G0ABC\"\n",
           "  0x11 AX.25 uploader      G0ABC\n",
           "  0x12 upload time         00:00:00  01-Dec-2026 UTC\n",
           "  0x14 destination         \"N0CALL\"\n",
           "  0x15 AX.25 downloader    none\n",
           "  0x19 compression type    0 (none)\n",
           "  0x22 title               \"Pass ←]0;owned•report\"\n",
           "  0x2A unknown             53 49 4D 31 2E 30\n",  // "SIM1.0"
           "  0x2E unknown             00 00 00 00 00 00 F0 3F\n",
           "  header checksum  holds (0x",
           "  body checksum    holds (0x",
           "The file is whole and sound.\n",
           "----\nDear N0CALL,\nthe pass went ←[2Jwell.\n73 — é\n----\n",
       }) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
  // The title and the body both carry an ESC, and the title a BEL as well. Finding none in the
  // whole output covers both paths, the header items and the text.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
  EXPECT_EQ(r.out.find('\x07'), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

struct FileCase {
  const char* name;
  const char* fileName;
  std::string content;
  int code;
  std::vector<std::string> out;  // parts of standard output
  std::string err;               // standard error after "orblink show: " and the path
};

// The same bytes can be right or wrong depending on the name. The first 40 bytes of a good file
// are a normal state for a .PDL, which is still arriving, but an error for a .DL, which claims to
// be complete.
TEST_F(ShowTest, SaysPlainlyWhatHoldsAndWhatIsMissing) {
  const std::string good = FileContents(Message(std::string(300, 'x')));
  // The header of an empty message is as long as that of the 300-byte one, so this is also the
  // offset where the body starts. Cutting at headerLength + 100 leaves 100 body bytes and 200
  // missing.
  const size_t headerLength = FileHeaderBytes(Message("")).size();
  std::string changed = good;
  // Changes the sixth body byte and keeps the length, so the size and the header still agree and
  // only the body checksum can fail.
  changed[headerLength + 5] = 'y';
  FileHeader user;
  user.otherItems = {{0x8001, "\x01\x02"}};
  // The header is sealed for this exact body, and the same bytes are appended to it in the table
  // below; the two literals must stay equal. The s suffix keeps the zero byte, where a plain C
  // string would end.
  SealFileHeader(user, "binary\x00\x01\x02\x03\x04"s);
  const FileCase cases[] = {
      {"body changed",
       "1A2B.DL",
       changed,
       kExitUserError,
       {"  body checksum    does not hold: the body sums to 0x",
        "The file is not the one its header describes: body checksum 0x"},
       ": body checksum 0x"},
      {"a byte too many",
       "1A2B.XDL",
       good + "!",
       kExitUserError,
       {"  size             " + std::to_string(good.size() + 1) + " bytes; the header says " +
        std::to_string(good.size()) + "\n"},
       ": the file holds " + std::to_string(good.size() + 1) + " bytes, more than the " +
           std::to_string(good.size()) + " its header gives"},
      {"partial",
       "1A2B.PDL",
       good.substr(0, headerLength + 100),
       kExitSuccess,
       {"  size             " + std::to_string(headerLength + 100) + " of " +
            std::to_string(good.size()) + " bytes are here, 200 are missing\n",
        "  body checksum    checked once the file is complete\n", "What is here is sound so far.\n",
        "Body: 100 bytes so far\n"},
       ""},
      {"partial without its whole header",
       "1A2B.PDL",
       good.substr(0, 40),
       kExitSuccess,
       {": a partial download of 40 bytes; its header is not all here yet\n"},
       ""},
      {"refused download",
       "1A2B.XDL",
       good.substr(0, headerLength + 10),
       kExitSuccess,
       {" bytes are here, 290 are missing\n", "What is here is sound so far.\n"},
       ""},
      {"complete file cut inside its header",
       "1A2B.DL",
       good.substr(0, 40),
       kExitUserError,
       {},
       ": the file ends inside its header: the data ends inside the header, after 40 bytes and "
       "before its end item"},
      {"plain text",
       "HELLO.OUT",
       "Hello, satellite!\n",
       kExitUserError,
       {},
       ": no PACSAT file header: the file does not begin with 0xAA 0x55"},
      {"binary body and a user-defined item",
       "BIN.OUT",
       EncodeFileHeader(user) + "binary\x00\x01\x02\x03\x04"s,
       kExitSuccess,
       {"  0x8001 user-defined      01 02\n", "binary data, not shown"},
       ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult r = Show(c.fileName, c.content);
    EXPECT_EQ(r.code, c.code);
    for (const std::string& part : c.out) {
      EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    }
    // An empty expected error means that standard error must be empty, not that it goes unchecked.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      const std::string start = "orblink show: " + folder + "/" + c.fileName + c.err;
      EXPECT_EQ(r.err.substr(0, start.size()), start);
      // The comparison above covers only the start of the message, so the line ends are counted to
      // catch further lines after it.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
    }
  }
}

TEST_F(ShowTest, UnpacksGzipAndPkzipBodiesAndNamesWhatItCannot) {
  const std::string text = "Compressed greetings.\n";
  struct BodyCase {
    const char* name;
    SimFile file;
    int code;             // with --body
    const char* shown;    // a part of standard output
    std::string written;  // what --body writes
    std::string err;      // standard error with --body, after "orblink show: OUT "
  };
  const std::string twoFiles = ZipArchive({{"a.txt", "one"}, {"b.txt", "two"}});
  const std::string arc = "\x1a\x02not really an arc archive";
  // A gzip stream ends in 8 bytes, a CRC-32 and then the length. The byte 6 from the end is the
  // third of the CRC, and XOR with a nonzero value is sure to change it. The packed data itself
  // stays intact, so the fault shows only at the final check.
  std::string damaged = GzipBytes(text);
  damaged[damaged.size() - 6] ^= 0x5A;  // in the check value of the gzip trailer
  const BodyCase cases[] = {
      {"gzip", Compressed(compression::kGzip, GzipBytes(text)), kExitSuccess,
       "unpacked to 22 bytes\n----\nCompressed greetings.\n----\n", text, ""},
      {"pkzip of one file", Compressed(compression::kPkzip, ZipArchive({{"MSG.TXT", text}})),
       kExitSuccess, "  files in the archive: MSG.TXT\n----\nCompressed greetings.\n", text, ""},
      {"pkzip of two files", Compressed(compression::kPkzip, twoFiles), kExitUserError,
       "  the PKZIP archive holds 2 files, not one\n  files in the archive: a.txt, b.txt\n",
       twoFiles, "holds the body as stored: the PKZIP archive holds 2 files, not one"},
      {"pkarc", Compressed(compression::kPkarc, arc), kExitUserError,
       "  the body is a PKARC archive, which cannot be unpacked here\n", arc,
       "holds the body as stored: the body is a PKARC archive, which cannot be unpacked here"},
      {"damaged gzip", Compressed(compression::kGzip, damaged), kExitUserError,
       "  the gzip data is damaged (incorrect data check)", damaged,
       "holds the body as stored: the gzip data is damaged (incorrect data check)"},
  };
  int n = 0;
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // WriteOutsideFile is used to get a path outside the station folder. The file it makes is
    // removed again because --body refuses a path that exists, and the counter gives each case a
    // name of its own.
    const std::string bodyFile = WriteOutsideFile("body" + std::to_string(++n), "");
    std::filesystem::remove(bodyFile);
    const CommandResult r = Show("1A2B.DL", FileContents(c.file), {"--body", bodyFile});
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    // A body that cannot be unpacked is still written, byte for byte as stored, and the exit code
    // and the message say so. The user keeps data that another tool may be able to open.
    EXPECT_EQ(ReadWholeFile(bodyFile), c.written);
    EXPECT_EQ(r.err, c.err.empty() ? "" : "orblink show: " + bodyFile + " " + c.err + "\n");
  }
  // --body never replaces a file.
  const std::string taken = WriteOutsideFile("taken", "mine");
  const CommandResult r =
      Show("1A2B.DL", FileContents(Compressed(compression::kNone, text)), {"--body", taken});
  EXPECT_EQ(r.code, kExitUserError);
  EXPECT_EQ(r.err, "orblink show: " + taken + " is already there; nothing written\n");
  // The refusal must come before the file is opened for writing, or its old content would be lost.
  EXPECT_EQ(ReadWholeFile(taken), "mine");
}

TEST(GunzipBytes, StopsAtItsBoundInsteadOfTakingTheMachinesMemory) {
  // Nine members of 8 MiB of zeros each: 72 MiB from about 70 KB.
  const std::string member = GzipBytes(std::string(kMaxUnpackedSize / 8, '\0'));
  std::string bomb;
  // Eight members give exactly 64 MiB, which is not over the bound; the ninth is the one that
  // passes it. The bound therefore has to hold for the sum of all members, not for each alone.
  for (int i = 0; i < 9; ++i) bomb += member;
  // Confirms the premise of the test: the input is small, so its own size could not serve as a
  // warning.
  ASSERT_LT(bomb.size(), 200000u);
  const UnpackedBody unpacked = GunzipBytes(bomb);
  EXPECT_FALSE(unpacked.unpacked);
  EXPECT_LE(unpacked.bytes.size(), kMaxUnpackedSize);
  EXPECT_EQ(unpacked.problem, "the gzip data unpacks to more than 64 MiB; stopped there");
  // Two members one after another unpack to both; a cut stream says so.
  const std::string two = GzipBytes("one ") + GzipBytes("two");
  EXPECT_EQ(GunzipBytes(two).bytes, "one two");
  // Cutting 4 bytes removes the length field that ends the second member. All its text has been
  // decoded by then, yet the stream must still count as incomplete.
  const UnpackedBody cut = GunzipBytes(two.substr(0, two.size() - 4));
  EXPECT_FALSE(cut.unpacked);
  EXPECT_EQ(cut.problem, "the gzip data ends early");
}

}  // namespace

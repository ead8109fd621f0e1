/*
 * Drives the compose command in-process through RunLine and checks the exit code, the text on the
 * outputs and what the station folder holds afterwards. Files that were made are read back through
 * DecodeFileHeader and CheckWholeFile, so the tests compare decoded items, not raw header bytes.
 * Tests that need an editor put their own process double into gPlatform and set the fixture's one
 * back before that double goes out of scope.
 */
#include "cli/compose.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/body_unpack.h"
#include "cli_fixture.h"
#include "store/file_check.h"
#include "store/file_header.h"

namespace {

namespace fs = std::filesystem;

class ComposeTest : public CliFixture {
 protected:
  // Each test starts from a folder with ORBLINK.CNF in it and N0CALL as MYCALL, which is why the
  // folder listings below include that file.
  void SetUp() override {
    CliFixture::SetUp();
    WriteConfiguration();
  }
  DecodedHeader Decoded(const std::string& name) { return DecodeFileHeader(ReadStationFile(name)); }
  // The decoded header length is where the body starts, so this is the body as stored, still
  // compressed when --gzip was given.
  std::string Body(const std::string& name) {
    const std::string bytes = ReadStationFile(name);
    return bytes.substr(DecodeFileHeader(bytes).length);
  }
  std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order. Sorting is by byte value, so upper-case names come
    // before lower-case ones: "ORBLINK.CNF" before "hello.out".
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ComposeTest, AMessageFromAFileHasEveryItemAServerNeeds) {
  const std::string file = WriteOutsideFile("report.txt", "Signals were good.\r\n");
  const CommandResult r = RunLine({"compose", "--to", "g0abc", "--to", "N0CALL-1", "--title",
                                   "Pass report", "--keywords", "report", "--type", "2", "--expire",
                                   "7", "--priority", "3", "--bid", "RPT1", file});
  ASSERT_EQ(r.code, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, "REPORT.OUT\n");
  EXPECT_EQ(r.err, "");
  const std::string bytes = ReadStationFile("REPORT.OUT");
  EXPECT_EQ(CheckWholeFile(bytes).verdict, FileVerdict::kSound) << CheckWholeFile(bytes).problem;
  const DecodedHeader decoded = DecodeFileHeader(bytes);
  ASSERT_EQ(decoded.status, HeaderStatus::kComplete);
  EXPECT_TRUE(decoded.notes.empty());
  const FileHeader& h = decoded.header;
  // Compose leaves the number at 0 and fills the name and extension with blanks to their full 8
  // and 3 characters.
  EXPECT_EQ(h.fileNumber, 0u);
  EXPECT_EQ(h.fileName, "        ");
  EXPECT_EQ(h.extension, "   ");
  // The size covers header and body together, and the body offset equals the header length, so
  // nothing lies between the two.
  EXPECT_EQ(h.fileSize, bytes.size());
  EXPECT_EQ(h.bodyOffset, decoded.length);
  EXPECT_EQ(h.createTime, kCliNow);
  EXPECT_EQ(h.modifyTime, kCliNow);
  EXPECT_EQ(h.seuFlag, 0);
  EXPECT_EQ(h.fileType, 2);
  EXPECT_EQ(h.source, "N0CALL");
  EXPECT_EQ(h.uploader, "N0CALL");
  EXPECT_EQ(h.uploadTime, 0);
  EXPECT_EQ(h.downloadCount, 0);
  // Callsigns are put in upper case, the "-1" stays, and the order of the --to options is kept.
  const std::vector<HeaderDestination> destinations = {{"G0ABC", "      ", 0},
                                                       {"N0CALL-1", "      ", 0}};
  EXPECT_EQ(h.destinations, destinations);
  // Days are counted from the time of the run: 1796083200 + 7 * 86400 = 1796688000.
  EXPECT_EQ(h.expireTime, kCliNow + 7 * 86400);
  EXPECT_EQ(h.priority, 3);
  EXPECT_EQ(h.compression, compression::kNone);
  EXPECT_EQ(h.bulletinId, "RPT1");
  EXPECT_EQ(h.title, "Pass report");
  EXPECT_EQ(h.keywords, "report");
  // The name is kept in its own case and without its folder, unlike the upper-case REPORT.OUT made
  // from it.
  EXPECT_EQ(h.userFileName, "report.txt");
  EXPECT_TRUE(h.otherItems.empty());
  EXPECT_EQ(bytes.substr(decoded.length), "Signals were good.\r\n");
  // Nothing else is left in the folder, no temporary file either.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"ORBLINK.CNF", "REPORT.OUT"}));
}

TEST_F(ComposeTest, DefaultsAndBodiesFromStandardInput) {
  // Standard input that is no terminal is the body; no FILE gives the first free MSGn.
  const CommandResult first = RunLine({"compose"}, "First body\n");
  ASSERT_EQ(first.code, kExitSuccess) << first.err;
  EXPECT_EQ(first.out, "MSG1.OUT\n");
  const FileHeader h = Decoded("MSG1.OUT").header;
  ASSERT_EQ(h.destinations.size(), 1u);
  EXPECT_EQ(h.destinations[0].address, "ALL");
  EXPECT_EQ(h.fileType, file_type::kAsciiText);
  EXPECT_EQ(h.expireTime, 0);
  EXPECT_EQ(h.priority, 0);
  // An item that was not given is absent from the header, not present with empty text.
  EXPECT_FALSE(h.title.has_value());
  EXPECT_FALSE(h.userFileName.has_value()) << "standard input has no file name";
  EXPECT_EQ(Body("MSG1.OUT"), "First body\n");

  // "-" is standard input too; the next free name follows.
  const CommandResult second = RunLine({"compose", "--name", "later.out", "-"}, "Second\n");
  ASSERT_EQ(second.code, kExitSuccess) << second.err;
  EXPECT_EQ(second.out, "LATER.OUT\n");
  // LATER.OUT took no number and MSG1.OUT exists, so the first free name is MSG2.OUT.
  EXPECT_EQ(RunLine({"compose"}, "Third\n").out, "MSG2.OUT\n");
}

TEST_F(ComposeTest, GzipCompressesTheBodyAndMarksItsCompression) {
  // 2000 + 20 = 2020 bytes of text, so the size check below asks for a body under 202 bytes.
  const std::string text = std::string(2000, 'a') + " and some more text\n";
  const CommandResult r = RunLine({"compose", "--gzip"}, text);
  ASSERT_EQ(r.code, kExitSuccess) << r.err;
  const std::string bytes = ReadStationFile("MSG1.OUT");
  const DecodedHeader decoded = DecodeFileHeader(bytes);
  EXPECT_EQ(decoded.header.compression, compression::kGzip);
  EXPECT_EQ(CheckWholeFile(bytes).verdict, FileVerdict::kSound);
  const std::string body = bytes.substr(decoded.length);
  EXPECT_LT(body.size(), text.size() / 10);
  const UnpackedBody unpacked = GunzipBytes(body);
  EXPECT_TRUE(unpacked.unpacked) << unpacked.problem;
  EXPECT_EQ(unpacked.bytes, text);
}

TEST_F(ComposeTest, NeverOverwritesAnExistingOutFile) {
  // The lower-case name must block HELLO.OUT too: names are compared without regard to case, even
  // where the file system would keep both.
  WriteStationFile("hello.out", "the operator's own message");
  const std::string file = WriteOutsideFile("HELLO.TXT", "new text");
  // The same output name is reached in two ways, from HELLO.TXT and from --name.
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{"compose", file},
        std::vector<std::string>{"compose", "--name", "HELLO", file}}) {
    const CommandResult r = RunLine(line);
    EXPECT_EQ(r.code, kExitUserError);
    EXPECT_EQ(r.err,
              "orblink compose: HELLO.OUT is already in the station folder; give another "
              "--name\n");
  }
  EXPECT_EQ(ReadStationFile("hello.out"), "the operator's own message");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"ORBLINK.CNF", "hello.out"}));
  // A free name is chosen past the taken ones.
  WriteStationFile("MSG1.OUT", "taken");
  EXPECT_EQ(RunLine({"compose"}, "body").out, "MSG2.OUT\n");
  EXPECT_EQ(ReadStationFile("MSG1.OUT"), "taken");
}

TEST_F(ComposeTest, AFullDiskLeavesNoOutFileAndSaysWhy) {
  // A 500-byte body cannot fit in 100 bytes, so writing the temporary file fails before MSG1.OUT
  // exists.
  files->freeBytes = 100;
  const CommandResult r = RunLine({"compose"}, std::string(500, 'x'));
  EXPECT_EQ(r.code, kExitUserError);
  EXPECT_EQ(r.err,
            "orblink compose: cannot write MSG1.OUT (.MSG1.OUT.TMP: No space left on device)\n");
  // The listing also shows that no part of the temporary file stays behind.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"ORBLINK.CNF"}));
}

// One refused command line; code also decides whether the hint to --help is expected after error.
struct RefusedCase {
  std::vector<std::string> arguments;
  int code;
  std::string error;  // the whole line on standard error, after "orblink compose: "
};

TEST_F(ComposeTest, RefusesBadCommandLinesAndTextsLongerThanAServerKeeps) {
  const std::string file = WriteOutsideFile("b.txt", "body");
  // 30 + 5 = 35 characters, past the 32 that are kept.
  const std::string longName = WriteOutsideFile(std::string(30, 'n') + ".text", "body");
  // Made beside b.txt, outside the station folder, so that the final listing is not changed by it.
  const std::string directory = (fs::path(file).parent_path() / "letters").string();
  fs::create_directory(directory);
  // The text rows go one past their limits, 65 for 64 and 33 for 32. Option values are judged
  // before the body: rows such as --type 256 name no FILE and have empty input, yet must report
  // the option. The last row, with a valid name, gets as far as the empty body.
  const RefusedCase cases[] = {
      {{"--type", "256"}, kExitBadCommandLine, "--type takes a number from 0 to 255"},
      {{"--type", "x"}, kExitBadCommandLine, "--type takes a number from 0 to 255"},
      {{"--priority", "-1"}, kExitBadCommandLine, "--priority takes a number from 0 to 255"},
      {{"--expire", "0"}, kExitBadCommandLine, "--expire takes a number from 1 to 3650"},
      {{"--name", "TOOLONGNAME"},
       kExitBadCommandLine,
       "--name takes 1 to 8 letters, digits, - or _"},
      {{"--name", "../X"}, kExitBadCommandLine, "--name takes 1 to 8 letters, digits, - or _"},
      {{"--name", ".OUT"}, kExitBadCommandLine, "--name takes 1 to 8 letters, digits, - or _"},
      {{file, file}, kExitBadCommandLine, "give at most one FILE"},
      {{"--title", std::string(65, 't'), file},
       kExitUserError,
       "the title is 65 characters long; a server keeps 64"},
      {{"--keywords", std::string(33, 'k'), file},
       kExitUserError,
       "the keywords text is 33 characters long; a server keeps 32"},
      {{"--bid", std::string(33, 'b'), file},
       kExitUserError,
       "the bulletin id is 33 characters long; a server keeps 32"},
      {{"--to", std::string(33, 'D'), file},
       kExitUserError,
       ("the destination " + std::string(33, 'D') + " is 33 characters long; a server keeps 32")
           .c_str()},
      {{"--to", "", file}, kExitUserError, "--to needs a callsign"},
      {{longName},
       kExitUserError,
       ("the file name " + std::string(30, 'n') +
        ".text is longer than the 32 characters a server keeps; rename the file")
           .c_str()},
      {{folder + "/none.txt"},
       kExitUserError,
       "cannot read " + folder + "/none.txt: No such file or directory"},
      {{directory}, kExitUserError, directory + " is not a file"},
      {{"--name", "EMPTY"}, kExitUserError, "the message is empty; nothing made"},
  };
  for (const RefusedCase& c : cases) {
    std::vector<std::string> line = {"compose"};
    line.insert(line.end(), c.arguments.begin(), c.arguments.end());
    std::string trace;
    // Arguments are cut to 40 characters to keep the trace readable.
    for (const std::string& argument : line) trace += argument.substr(0, 40) + " ";
    SCOPED_TRACE(trace);
    const CommandResult r = RunLine(line);
    EXPECT_EQ(r.code, c.code);
    const std::string expected = "orblink compose: " + c.error;
    if (c.code == kExitBadCommandLine) {
      EXPECT_EQ(r.err, expected + " (see orblink compose --help)\n");
    } else {
      EXPECT_EQ(r.err, expected + "\n");
    }
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"ORBLINK.CNF"})) << "nothing was made";
}

TEST_F(ComposeTest, TheSenderComesFromMycallOfTheStationFolder) {
  const std::string file = WriteOutsideFile("b.txt", "body");
  WriteConfiguration("");
  CommandResult r = RunLine({"compose", file});
  EXPECT_EQ(r.code, kExitUserError);
  EXPECT_EQ(r.err,
            "orblink compose: MYCALL (line 11 of ORBLINK.CNF) is not set; it names the sender\n");
  // fs::remove returns false when there was nothing to remove, so this also proves that the file
  // had been there.
  ASSERT_TRUE(fs::remove(folder + "/ORBLINK.CNF"));
  r = RunLine({"compose", file});
  EXPECT_EQ(r.code, kExitUserError);
  EXPECT_EQ(r.err, "orblink compose: ORBLINK.CNF not found: run it in the station folder\n");
  // The callsign as the server keeps it: upper case; the uploader its base call in six.
  WriteConfiguration("ve3xyz-7");
  r = RunLine({"compose", file});
  // B.OUT is free here because the two refused runs above made no file.
  ASSERT_EQ(r.code, kExitSuccess) << r.err;
  EXPECT_EQ(Decoded("B.OUT").header.source, "VE3XYZ-7");
  EXPECT_EQ(Decoded("B.OUT").header.uploader, "VE3XYZ");
}

// The editor's run, as the fake process records it, with what the "editor" wrote.
class EditingProcess : public FakeProcess {
 public:
  // The path is the last argument. Its permissions are read before the text is written, while the
  // file is still as compose made it; the stream then empties and refills that same file.
  int RunProgram(const std::string& program, const std::vector<std::string>& arguments) override {
    FakeProcess::RunProgram(program, arguments);
    const std::string path = arguments.back();
    permissions = fs::status(path).permissions();
    std::ofstream(path, std::ios::binary) << written;
    return runResult;
  }
  // Set by the test before a run: the text that run saves, where an empty one stands for an empty
  // message.
  std::string written;
  fs::perms permissions = fs::perms::unknown;
};

TEST_F(ComposeTest, WithATerminalForInputTheBodyIsWrittenInTheEditor) {
  EditingProcess editor;
  // gPlatform now points at a local object, so the fixture's process must be put back before the
  // test returns.
  gPlatform.process = &editor;
  editor.environment["EDITOR"] = "vi";
  // With both variables set, VISUAL is the one used.
  editor.environment["VISUAL"] = "my-editor --wait";
  editor.written = "Typed in the editor.\n";
  CommandResult r = RunLine({"compose", "--title", "Edited"}, "", true);
  ASSERT_EQ(r.code, kExitSuccess) << r.err;
  EXPECT_EQ(Body("MSG1.OUT"), "Typed in the editor.\n");
  ASSERT_EQ(editor.runs.size(), 1u);
  // The shell reads the setting; the file's name is only ever its "$1".
  const FakeProcess::Run& run = editor.runs[0];
  EXPECT_EQ(run.program, "/bin/sh");
  ASSERT_EQ(run.arguments.size(), 4u);
  EXPECT_EQ(run.arguments[0], "-c");
  // With sh -c the word after the script becomes $0 and the next one $1, so "orblink" fills $0 and
  // a path with spaces still arrives as one word.
  EXPECT_EQ(run.arguments[1], "my-editor --wait \"$1\"");
  EXPECT_EQ(run.arguments[2], "orblink");
  EXPECT_EQ(editor.permissions, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(run.arguments[3])) << "the temporary file is removed";

  // An editor that fails, or an empty message, makes nothing.
  editor.runResult = 1;
  // The editor still saves its text in this run; its exit status alone decides that the text is
  // dropped.
  r = RunLine({"compose"}, "", true);
  EXPECT_EQ(r.code, kExitUserError);
  EXPECT_EQ(r.err,
            "orblink compose: the editor (my-editor --wait) ended with status 1; nothing made\n");
  editor.runResult = 0;
  editor.written = "";
  r = RunLine({"compose"}, "", true);
  EXPECT_EQ(r.err, "orblink compose: the message is empty; nothing made\n");
  editor.environment.clear();
  r = RunLine({"compose"}, "", true);
  EXPECT_EQ(r.err,
            "orblink compose: standard input is a terminal and neither VISUAL nor EDITOR is "
            "set; give a FILE\n");
  // MSG1.OUT comes from the first run; the refused ones added nothing to the folder.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"MSG1.OUT", "ORBLINK.CNF"}));
  gPlatform.process = &process;
}

TEST_F(ComposeTest, AnExpiryPast2038IsRefusedBeforeTheEditorRuns) {
  EditingProcess editor;
  gPlatform.process = &editor;
  editor.environment["EDITOR"] = "vi";
  // From kCliNow even the longest --expire, 3650 days, ends at 2111443200 and fits in 32 bits, so
  // this run gets a later clock. 2147397247 + 2 * 86400 = 2147570047 is past 2147483647, while one
  // day would land exactly on it.
  const CommandResult r = RunLine({"compose", "--expire", "2"}, "", true, INT32_MAX - 86400);
  EXPECT_EQ(r.code, kExitUserError);
  EXPECT_EQ(r.err, "orblink compose: --expire goes past what a 32-bit time can hold\n");
  EXPECT_TRUE(editor.runs.empty()) << "nothing is written in the editor only to be refused";
  gPlatform.process = &process;
}

}  // namespace

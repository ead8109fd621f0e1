// The message is written under a hidden temporary name and then renamed to NAME.OUT with the
// station folder's rename, which never replaces a file: an existing .OUT is never overwritten,
// and a broken run leaves no half-written .OUT for F3 to send.
#include "cli/compose.h"

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "cli/arguments.h"
#include "cli/body_unpack.h"
#include "cli/message_editor.h"
#include "cli/station_folder.h"
#include "cli/subcommands.h"
#include "cli/user_files.h"
#include "shell/dos.h"
#include "shell/settings.h"
#include "store/file_header.h"
#include "store/transfer_files.h"

// The ranges and lengths named here are enforced in ReadRequest and CheckLengths; a limit changed
// there has to be changed in this text too.
const char kComposeUsage[] =
    "usage: orblink compose [--to CALL]... [--title TEXT] [--keywords TEXT]\n"
    "                       [--type N] [--expire DAYS] [--priority N] [--bid TEXT]\n"
    "                       [--gzip] [--name NAME] [FILE]\n"
    "\n"
    "Makes NAME.OUT in the station folder, a message for F3 to upload: a PACSAT\n"
    "file header and the body, read from FILE, else from standard input when it is\n"
    "not a terminal, else written in $VISUAL or $EDITOR. Prints the name it made.\n"
    "The source and the uploader are MYCALL of ORBLINK.CNF.\n"
    "\n"
    "  --to CALL         the destination, ALL when not given; one --to for each\n"
    "  --title TEXT      the title, at most 64 characters\n"
    "  --keywords TEXT   keywords, at most 32 characters\n"
    "  --type N          the file type, 0 to 255 (0 ASCII text, the default)\n"
    "  --expire DAYS     expires after this many days (1 to 3650; else the server\n"
    "                    decides)\n"
    "  --priority N      the priority, 0 to 255 (0 when not given)\n"
    "  --bid TEXT        the bulletin id, at most 32 characters\n"
    "  --gzip            compress the body with gzip (compression type 3)\n"
    "  --name NAME       the name of the .OUT file, 1 to 8 letters, digits, - or _;\n"
    "                    else from FILE's name, else the first free MSGn\n";

namespace {

// ReadRequest looks each option up by the name it has here, so both places must spell it alike.
constexpr OptionSpec kOptions[] = {
    {"to", "CALL", true}, {"title", "TEXT"},  {"keywords", "TEXT"},
    {"type", "N"},        {"expire", "DAYS"}, {"priority", "N"},
    {"bid", "TEXT"},      {"gzip", nullptr},  {"name", "NAME"},
};

constexpr char kCommand[] = "compose";
constexpr uint32_t kMaxExpireDays = 3650;
constexpr int32_t kSecondsPerDay = 86400;
constexpr size_t kOutNameMax = 8;
// Five digits at most, since "MSG99999" already fills the eight characters of kOutNameMax.
constexpr uint32_t kFreeNamesMax = 99999;

// Accepts capitals only, so a name has to go through UpperCase first, as both callers do.
bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// What the user asked for: the command line checked and gathered.
struct Request {
  std::vector<std::string> destinations;
  // Unset means that the option was not given; an empty --title is set but empty, and
  // MessageHeader passes that difference on.
  std::optional<std::string> title, keywords, bulletinId;
  uint32_t type = file_type::kAsciiText;
  // 0 stands for not given, which the range of --expire, starting at 1, keeps apart from a real
  // value.
  uint32_t expireDays = 0;
  uint32_t priority = 0;
  bool gzip = false;
  std::string name;  // the .OUT base, when given or taken from FILE
  std::string file;  // empty: standard input or the editor; "-": standard input
};

// True when the body comes from a file named on the command line.
bool NamesAFile(const Request& request) {
  return !request.file.empty() && request.file != "-";
}

// The bad command lines: numbers that are no numbers, more than one FILE, a bad NAME.
bool ReadRequest(const ParsedArguments& parsed, Request& request, std::string& error) {
  if (parsed.positional.size() > 1) {
    error = "give at most one FILE";
    return false;
  }
  if (!parsed.positional.empty()) request.file = parsed.positional[0];
  // Each row ties an option to its range and to the Request field it fills. An option not given
  // leaves its field at the default, and the first bad one ends the check with a message built
  // from the same row.
  const struct {
    const char* option;
    uint32_t min, max;
    uint32_t* value;
  } numbers[] = {
      {"type", 0, 255, &request.type},
      {"priority", 0, 255, &request.priority},
      {"expire", 1, kMaxExpireDays, &request.expireDays},
  };
  for (const auto& number : numbers) {
    if (parsed.Has(number.option) &&
        !ParseDecimal(parsed.Value(number.option), number.min, number.max, *number.value)) {
      error = std::string("--") + number.option + " takes a number from " +
              std::to_string(number.min) + " to " + std::to_string(number.max);
      return false;
    }
  }
  request.destinations = parsed.Values("to");
  for (std::string& destination : request.destinations) destination = UpperCase(destination);
  // Without --to the message goes to ALL. An empty --to is still an entry in the list, so it is
  // not replaced here and CheckLengths refuses it.
  if (request.destinations.empty()) request.destinations = {"ALL"};
  if (parsed.Has("title")) request.title = parsed.Value("title");
  if (parsed.Has("keywords")) request.keywords = parsed.Value("keywords");
  if (parsed.Has("bid")) request.bulletinId = parsed.Value("bid");
  request.gzip = parsed.Has("gzip");
  if (parsed.Has("name")) {
    std::string name = UpperCase(parsed.Value("name"));
    // A typed extension is dropped before the length check: "news.out" becomes "NEWS". A bare
    // ".OUT" is not longer than four characters, so it stays whole and fails on its point.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".OUT") name.resize(name.size() - 4);
    bool valid = !name.empty() && name.size() <= kOutNameMax;
    for (char c : name) valid = valid && NameCharacter(c);
    if (!valid) {
      error = "--name takes 1 to 8 letters, digits, - or _";
      return false;
    }
    request.name = name;
  }
  return true;
}

// The user errors: texts longer than a server keeps.
bool CheckLengths(const Request& request, std::string& error) {
  // Answers true when the text is too long, and sets the error then; a text of exactly `max`
  // passes.
  auto tooLong = [&error](const std::string& what, const std::string& text, size_t max) {
    if (text.size() <= max) return false;
    error = what + " is " + std::to_string(text.size()) + " characters long; a server keeps " +
            std::to_string(max);
    return true;
  };
  for (const std::string& destination : request.destinations) {
    if (destination.empty()) {
      error = "--to needs a callsign";
      return false;
    }
    if (tooLong("the destination " + destination, destination, kServerAddressMax)) return false;
  }
  if (request.title && tooLong("the title", *request.title, kServerTitleMax)) return false;
  if (request.keywords && tooLong("the keywords text", *request.keywords, kServerAddressMax)) {
    return false;
  }
  if (request.bulletinId && tooLong("the bulletin id", *request.bulletinId, kServerAddressMax)) {
    return false;
  }
  return true;
}

// MYCALL of ORBLINK.CNF, the sender of the message.
bool ReadSender(std::string& sender, std::string& error) {
  // The settings have to be read before gSettings is used. Blanks are trimmed ahead of the empty
  // check, so a MYCALL of nothing but blanks counts as not set.
  if (!ReadStationSettings(error)) return false;
  sender = UpperCase(gSettings.myCallsign);
  TrimBlanks(sender);
  if (sender.empty()) {
    error = "MYCALL (line 11 of ORBLINK.CNF) is not set; it names the sender";
    return false;
  }
  if (sender.size() > kServerAddressMax) {
    error = "MYCALL is longer than the 32 characters a server keeps";
    return false;
  }
  return true;
}

// The editor opens only when no FILE was given and the input is a terminal; a FILE of "-" reads
// standard input even at a terminal. Empty standard input gives an empty body and true, and
// RunCompose refuses it afterwards.
bool ReadBody(const Request& request, CommandIo& io, std::string& body, std::string& error) {
  if (request.file.empty() && io.inputIsTerminal) return EditMessage(body, error);
  if (NamesAFile(request)) return ReadUserFile(request.file, body, error);
  std::ostringstream content;
  content << io.in.rdbuf();
  body = content.str();
  return true;
}

// The .OUT base from FILE's name: the first eight of its letters, digits, - and _ before its
// first point, upper case.
std::string NameFromFile(const std::string& file) {
  // The folder part goes first, so points in it do not matter. "field-day-notes.txt" gives
  // "FIELD-DA", "my log.v2.txt" gives "MYLOG", and ".profile" gives an empty name, which sends
  // ChooseName on to MSGn.
  std::string stem = UpperCase(std::filesystem::path(file).filename().string());
  stem = stem.substr(0, stem.find('.'));
  std::string name;
  for (char c : stem) {
    if (NameCharacter(c) && name.size() < kOutNameMax) name += c;
  }
  return name;
}

// A name given or taken from FILE is refused when its .OUT exists, not swapped for another; only a
// message without one gets the first free MSGn. Nothing is reserved here, so WriteOutFile still
// has to cope with a file that appears later.
bool ChooseName(const Request& request, std::string& name, std::string& error) {
  name = request.name;
  if (name.empty() && NamesAFile(request)) name = NameFromFile(request.file);
  if (!name.empty()) {
    if (!FileExists(name + ".OUT")) return true;
    error = name + ".OUT is already in the station folder; give another --name";
    return false;
  }
  for (uint32_t n = 1; n <= kFreeNamesMax; ++n) {
    name = "MSG" + std::to_string(n);
    if (!FileExists(name + ".OUT")) return true;
  }
  error = "no free MSGn.OUT name is left; give a --name";
  return false;
}

// `body` has to be the bytes that will follow the header in the file, already compressed when
// --gzip was given, because the header is sealed with them.
FileHeader MessageHeader(const Request& request, const std::string& sender, const std::string& body,
                         int64_t now, const std::string& userFileName) {
  FileHeader h;  // file number 0, file name and extension spaces: the server's to fill in
  h.createTime = static_cast<int32_t>(now);
  h.modifyTime = static_cast<int32_t>(now);
  h.seuFlag = 0;
  h.fileType = static_cast<uint8_t>(request.type);
  h.source = sender;
  h.uploader = BaseCallsign(sender);
  h.uploadTime = 0;
  h.downloadCount = 0;
  for (const std::string& destination : request.destinations) {
    h.destinations.push_back({destination, std::string(kAx25AddressLength, ' '), 0});
  }
  // 0 leaves the expiry to the server. Otherwise the days become seconds after `now`: 2 days at
  // 1000000 give 1172800. The narrowing to 32 bits relies on RunCompose having refused later
  // times.
  h.expireTime = request.expireDays == 0
                     ? 0
                     : static_cast<int32_t>(now + int64_t{request.expireDays} * kSecondsPerDay);
  h.priority = static_cast<uint8_t>(request.priority);
  h.compression = request.gzip ? compression::kGzip : compression::kNone;
  h.bulletinId = request.bulletinId;
  h.title = request.title;
  h.keywords = request.keywords;
  if (!userFileName.empty()) h.userFileName = userFileName;
  SealFileHeader(h, body);
  return h;
}

// Written under a hidden name, synced, then renamed: the rename fails rather than replace.
bool WriteOutFile(const std::string& name, const std::string& bytes, std::string& error) {
  const std::string finalName = name + ".OUT";
  // For MSG1 this is ".MSG1.OUT.TMP". One left behind by a broken run is erased first, so that the
  // message starts on a new file.
  const std::string temporary = "." + finalName + ".TMP";
  const std::string failed = "cannot write " + finalName;
  (void)EraseFile(temporary);
  ByteFile file;
  int result = OpenOrCreateByteFile(file, temporary);
  // Stops at the first byte that fails; `result` then carries the failure past the flush and the
  // rename.
  for (size_t i = 0; result == kFileOk && i < bytes.size(); ++i) {
    result = WriteFileByte(file, static_cast<uint8_t>(bytes[i]));
  }
  if (result == kFileOk) result = FlushByteFile(file);
  // Taken before the close, which would forget the system's reason for a failed write.
  if (result != kFileOk) error = FolderFailure(failed, result);
  // A file that did not open has no handle to close. One whose write failed is still closed, but a
  // close error is reported only when nothing failed before it, so the first reason is kept.
  const int closed = file.handle == Files::kNoHandle ? kFileOk : CloseByteFile(file);
  if (result == kFileOk && closed != kFileOk) {
    result = closed;
    error = FolderFailure(failed, result);
  }
  if (result == kFileOk) {
    // The .OUT name appears only here, after the write, the flush and the close went well. A
    // failed rename goes on to the erase below, like the earlier failures.
    result = RenameFile(temporary, finalName);
    if (result == kFileOk) return true;
    error = result == kFileExists
                ? finalName + " appeared in the station folder meanwhile; nothing written"
                : FolderFailure(failed, result);
  }
  (void)EraseFile(temporary);
  return false;
}

}  // namespace

// Mistakes in the form of the command line go through BadCommandLine and later refusals through
// UserError; each of them ends the run without a new .OUT.
int RunCompose(const std::vector<std::string>& arguments, CommandIo& io) {
  ParsedArguments parsed;
  Request request;
  std::string error;
  if (!ParseArguments(arguments, kOptions, parsed, error) || !ReadRequest(parsed, request, error)) {
    return BadCommandLine(io, kCommand, error);
  }
  std::string sender, name, body;
  if (!CheckLengths(request, error) || !ReadSender(sender, error) ||
      !ChooseName(request, name, error)) {
    return UserError(io, kCommand, error);
  }
  // Keeps the letter case and the extension, unlike the .OUT base: "Notes.txt" stays "Notes.txt"
  // in the header while the file made is NOTES.OUT. For standard input and the editor it is empty,
  // and MessageHeader leaves the item unset.
  const std::string userFileName =
      NamesAFile(request) ? std::filesystem::path(request.file).filename().string() : "";
  if (userFileName.size() > kServerAddressMax) {
    return UserError(io, kCommand,
                     "the file name " + userFileName +
                         " is longer than the 32 characters a server keeps; rename the file");
  }
  // Summed in 64 bits, so the comparison itself does not wrap. 3650 days are 315360000 seconds, so
  // the longest expiry is refused once `now` reaches 1832123648.
  if (request.expireDays != 0 &&
      io.now + int64_t{request.expireDays} * kSecondsPerDay > INT32_MAX) {
    return UserError(io, kCommand, "--expire goes past what a 32-bit time can hold");
  }
  // Every check that can refuse the message comes before its body is read: a message
  // written in the editor is not thrown away for a reason known beforehand.
  if (!ReadBody(request, io, body, error)) return UserError(io, kCommand, error);
  // Tested before compression, because the gzip data of an empty body is not itself empty.
  if (body.empty()) return UserError(io, kCommand, "the message is empty; nothing made");
  if (request.gzip) {
    body = GzipBytes(body);
    if (body.empty()) return UserError(io, kCommand, "zlib could not compress the body");
  }
  const FileHeader header = MessageHeader(request, sender, body, io.now, userFileName);
  if (!WriteOutFile(name, EncodeFileHeader(header) + body, error)) {
    return UserError(io, kCommand, error);
  }
  // Printed only once the file is in place, so a script can take this line as the name of a
  // finished message.
  io.out << name << ".OUT\n";
  return kExitSuccess;
}

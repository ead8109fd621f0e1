// Everything printed from the file goes through PrintableText or PrintableBody: the file is
// outside data, and its texts reach a terminal.
#include "cli/show.h"

#include <cstdio>
#include <filesystem>

#include "cli/arguments.h"
#include "cli/body_unpack.h"
#include "cli/printable_text.h"
#include "cli/subcommands.h"
#include "cli/user_files.h"
#include "screen/text.h"
#include "store/file_check.h"
#include "store/file_header.h"
#include "store/time_conv.h"

const char kShowUsage[] =
    "usage: orblink show [--body OUT] FILE\n"
    "\n"
    "Shows the PACSAT file header of FILE (a .DL, .XDL, partial .PDL or .OUT) item\n"
    "by item, checks the file's size and both checksums against it, and shows the\n"
    "body, unpacked where it is gzip or PKZIP: text as its UTF-8 characters, other\n"
    "bytes and control characters as the station's screen shows them; binary data\n"
    "as a note.\n"
    "\n"
    "  --body OUT        write the body to OUT, a new file, unpacked where it can be\n";

namespace {

namespace fs = std::filesystem;

constexpr OptionSpec kOptions[] = {{"body", "OUT"}};
constexpr char kCommand[] = "show";
constexpr size_t kNameColumn = 24;

// `digits` is a minimum, padded with zeros: Hex(0x1A2B, 6) is "0x001A2B", while a larger value
// keeps all its digits.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string HexBytes(std::string_view data) {
  std::string text;
  for (char c : data) {
    char byte[4];
    // The cast keeps a byte such as 0xFF from being sign-extended where char is signed; each pass
    // writes two digits, a space and the NUL, which fills `byte`.
    std::snprintf(byte, sizeof byte, "%02X ", static_cast<uint8_t>(c));
    text += byte;
  }
  // Drops the space after the last byte; empty data leaves nothing to pop.
  if (!text.empty()) text.pop_back();
  return text.empty() ? "(no data)" : text;
}

std::string TimeValue(uint32_t value) {
  if (value == 0) return "0 (not set)";
  return TimeText(static_cast<int32_t>(value)) + " UTC";
}

std::string Named(uint32_t value, const std::string& name) {
  return std::to_string(value) + (name.empty() ? "" : " (" + name + ")");
}

// Trailing spaces and NULs are cut first, so data made up of nothing else reads "none" and not as
// an empty value.
std::string Address(std::string_view data) {
  std::string text(data);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text.empty() ? "none" : PrintableText(text);
}

std::string ItemValue(const HeaderItem& item) {
  const ItemDefinition* definition = FindItemDefinition(item.id);
  // An id without a definition, or data whose size is not the defined width, is shown as raw hex
  // and not interpreted. A defined width of 0 accepts any size.
  if (definition == nullptr || (definition->width != 0 && item.data.size() != definition->width)) {
    return HexBytes(item.data);
  }
  const uint32_t number = ItemNumber(item.data);
  switch (definition->kind) {
    case ItemKind::kNumber:
      // Hexadecimal as in the listing, so it can be given to orblink queue as it stands.
      return item.id == header_item::kFileNumber ? Hex(number, 6) : std::to_string(number);
    case ItemKind::kTime:
      return TimeValue(number);
    case ItemKind::kChecksum:
      return Hex(number, 4);
    case ItemKind::kFixedText:
    case ItemKind::kText:
      return "\"" + PrintableText(item.data) + "\"";
    case ItemKind::kAx25Address:
      return Address(item.data);
    case ItemKind::kFileType:
      return Named(number, FileTypeName(static_cast<uint8_t>(number)));
    case ItemKind::kCompression:
      return Named(number, CompressionName(static_cast<uint8_t>(number)));
  }
  // Reached only for a kind the switch does not name.
  return HexBytes(item.data);
}

std::string ItemName(uint16_t id) {
  const ItemDefinition* definition = FindItemDefinition(id);
  if (definition != nullptr) return definition->name;
  // With no definition, one bit of the id tells a user-defined item from an unknown one.
  return (id & header_item::kUserDefined) != 0 ? "user-defined" : "unknown";
}

void PrintItems(const std::string& file, const DecodedHeader& decoded, std::ostream& out) {
  out << file << ": PACSAT file header of " << decoded.length << " bytes, " << decoded.items.size()
      << " items\n";
  for (const HeaderItem& item : decoded.items) {
    // Two digits for ids up to 0xFF, four above: 0x0A, 0x0142.
    const std::string id = Hex(item.id, item.id > 0xFF ? 4 : 2);
    out << "  " << PadOrCut(id + " " + ItemName(item.id), kNameColumn) << " " << ItemValue(item)
        << "\n";
  }
  for (const std::string& note : decoded.notes) out << "  note: " << note << "\n";
}

// Width of the first item with this id, 0 when there is none; PrintChecks uses it to see that the
// checksum item has its two bytes before comparing.
size_t ItemWidth(const DecodedHeader& decoded, uint16_t id) {
  for (const HeaderItem& item : decoded.items) {
    if (item.id == id) return item.data.size();
  }
  return 0;
}

// Size and body checksum allow for a partial file; the header checksum does not need to, because
// RunShow comes here only once the header is all there.
void PrintChecks(std::string_view bytes, const DecodedHeader& decoded, bool partial,
                 std::ostream& out) {
  const FileHeader& h = decoded.header;
  const size_t size = bytes.size();
  out << "Checks:\n  size             ";
  if (!decoded.Has(header_item::kFileSize)) {
    out << size << " bytes; the header gives no file size\n";
  } else if (partial && size <= h.fileSize) {
    // The size is no greater than the header's here, so the subtraction cannot wrap: 3000 of 10000
    // bytes leaves 7000 missing. A partial file longer than that falls through to the mismatch
    // below.
    out << size << " of " << h.fileSize << " bytes are here, " << h.fileSize - size
        << " are missing\n";
  } else if (size == h.fileSize) {
    out << size << " bytes, as the header says\n";
  } else {
    out << size << " bytes; the header says " << h.fileSize << "\n";
  }
  out << "  header checksum  ";
  if (!decoded.headerChecksumAt) {
    out << "the header has none\n";
  } else if (ItemWidth(decoded, header_item::kHeaderChecksum) != 2) {
    out << "its item is not two bytes wide\n";
  } else {
    // Summed over the header alone; the checksum's own position goes along because the sum is
    // compared with a value stored inside the bytes it covers.
    const uint16_t sum =
        HeaderChecksumOf(bytes.substr(0, decoded.length), *decoded.headerChecksumAt);
    out << (sum == h.headerChecksum ? "holds (" + Hex(sum, 4) + ")"
                                    : "does not hold: the header sums to " + Hex(sum, 4) +
                                          " and says " + Hex(h.headerChecksum, 4))
        << "\n";
  }
  out << "  body checksum    ";
  if (!decoded.Has(header_item::kBodyChecksum)) {
    out << "the header has none\n";
  } else if (partial) {
    out << "checked once the file is complete\n";
  } else {
    // Everything after the header counts as the body, whatever the body offset item says; a
    // different offset is reported on its own line below.
    const uint16_t sum = ByteSum(bytes.substr(decoded.length));
    out << (sum == h.bodyChecksum ? "holds (" + Hex(sum, 4) + ")"
                                  : "does not hold: the body sums to " + Hex(sum, 4) +
                                        " and the header says " + Hex(h.bodyChecksum, 4))
        << "\n";
  }
  if (decoded.Has(header_item::kBodyOffset) && h.bodyOffset != decoded.length) {
    out << "  body offset      " << h.bodyOffset << ", but the header is " << decoded.length
        << " bytes long\n";
  }
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + PrintableText(name);
  return text;
}

void PrintBody(std::string_view body, uint8_t kind, const UnpackedBody& unpacked, bool partial,
               std::ostream& out) {
  out << "Body: " << body.size() << " bytes" << (partial ? " so far" : "");
  if (kind != compression::kNone) {
    const std::string name = CompressionName(kind);
    out << ", " << (name.empty() ? "compression type " + std::to_string(kind) : name);
    // An unpacked size is given for a complete unpacking, even to 0 bytes, and for a failed one
    // that still yielded some bytes.
    if (!unpacked.bytes.empty() || unpacked.unpacked) {
      out << ", unpacked to " << unpacked.bytes.size() << " bytes";
    }
  }
  out << "\n";
  if (!unpacked.unpacked) out << "  " << unpacked.problem << "\n";
  if (!unpacked.names.empty())
    out << "  files in the archive: " << JoinNames(unpacked.names) << "\n";
  // Nothing to show, and text.back() below needs at least one character.
  if (unpacked.bytes.empty()) return;
  if (!LooksLikeText(unpacked.bytes)) {
    out << "  binary data, not shown; --body OUT writes it to a file\n";
    return;
  }
  std::string text = PrintableBody(unpacked.bytes);
  // The closing rule must start on its own line.
  if (text.back() != '\n') text += '\n';
  out << "----\n" << text << "----\n";
}

// A partial download, or the bytes a download the server refused had received.
bool IsPartialDownload(const std::string& path) {
  // Compared in upper case, so a .pdl counts too; the name decides, not the contents.
  const std::string extension = UpperCase(fs::path(path).extension().string());
  return extension == ".PDL" || extension == ".XDL";
}

}  // namespace

int RunShow(const std::vector<std::string>& arguments, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(arguments, kOptions, parsed, error)) {
    return BadCommandLine(io, kCommand, error);
  }
  if (parsed.positional.size() != 1) return BadCommandLine(io, kCommand, "give one FILE");
  const std::string path = parsed.positional[0];
  std::string bytes;
  if (!ReadUserFile(path, bytes, error)) return UserError(io, kCommand, error);
  const bool partial = IsPartialDownload(path);
  const DecodedHeader decoded = DecodeFileHeader(bytes);
  // A broken header stops here even for a partial download; one that is merely cut short is normal
  // there and exits with success below.
  if (decoded.status == HeaderStatus::kBroken) {
    return UserError(io, kCommand, path + ": " + decoded.problem);
  }
  if (decoded.status == HeaderStatus::kIncomplete) {
    if (!partial) {
      return UserError(io, kCommand,
                       path + ": the file ends inside its header: " + decoded.problem);
    }
    io.out << path << ": a partial download of " << bytes.size()
           << " bytes; its header is not all here yet\n";
    return kExitSuccess;
  }
  PrintItems(path, decoded, io.out);
  PrintChecks(bytes, decoded, partial, io.out);
  // A partial download is checked as the start of a file, so bytes still to come are not held
  // against it.
  const FileCheck check = partial ? CheckFileStart(bytes, bytes.size()) : CheckWholeFile(bytes);
  if (check.verdict == FileVerdict::kSound) {
    io.out << (partial ? "What is here is sound so far.\n" : "The file is whole and sound.\n");
  } else {
    io.out << "The file is not the one its header describes: " << check.problem << ".\n";
  }

  const std::string_view body = std::string_view(bytes).substr(decoded.length);
  // A header without a compression item is taken as not compressed.
  const uint8_t kind = decoded.header.compression.value_or(compression::kNone);
  const UnpackedBody unpacked = UnpackBody(body, kind);
  PrintBody(body, kind, unpacked, partial, io.out);

  if (parsed.Has("body")) {
    const std::string out = parsed.Value("body");
    // When unpacking fails the stored bytes are written, not whatever part was unpacked; the file
    // is kept, but the command still ends with an error.
    const std::string written = unpacked.unpacked ? unpacked.bytes : std::string(body);
    if (!WriteNewUserFile(out, written, error)) return UserError(io, kCommand, error);
    io.out << "Body written to " << out << " (" << written.size() << " bytes"
           << (unpacked.unpacked ? "" : ", as stored") << ").\n";
    if (!unpacked.unpacked) {
      return UserError(io, kCommand, out + " holds the body as stored: " + unpacked.problem);
    }
  }
  // Reported last, so the items and body of a damaged file are shown, and written with --body,
  // before the exit code says it is wrong.
  if (check.verdict == FileVerdict::kWrong) {
    return UserError(io, kCommand, path + ": " + check.problem);
  }
  return kExitSuccess;
}

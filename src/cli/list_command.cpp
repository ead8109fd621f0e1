#include "cli/list_command.h"

#include <cstdio>

#include "cli/command_line.h"
#include "cli/held_files.h"
#include "cli/local_directory.h"
#include "cli/printable_text.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "store/listing.h"
#include "store/time_conv.h"

const char kListUsage[] =
    "Usage: orblink list [--satellite CALL] [--to-me] [--bulletins] [--since YYYY-MM-DD]\n"
    "                    [--title WORD] [--tsv | --json]\n"
    "Lists the local directory of the satellite named in ORBLINK.CNF (or CALL), oldest\n"
    "first (by size when ORBLINK.CNF sorts by size), with what this folder holds of each file:\n"
    "downloaded, partial (with the bytes so far) or queued.\n"
    "  --satellite CALL  the directory of this satellite\n"
    "  --to-me           only files addressed to MYCALL\n"
    "  --bulletins       only bulletins (addressed to ALL...)\n"
    "  --since DATE      only files uploaded on or after this day (UTC)\n"
    "  --title WORD      only files whose title holds WORD (any letter case)\n"
    "  --tsv             tab-separated columns with a heading line, for scripts\n"
    "  --json            a JSON array of objects, for scripts\n";

namespace {

constexpr char kName[] = "orblink list: ";

bool ParseDate(const std::string& text, int32_t& time) {
  int year = 0, month = 0, day = 0;
  char end = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) {
    return false;
  }
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The years a signed 32-bit time reaches in full.
  if (year < 1970 || year > 2037 || !DateExists(year, month, day)) return false;
  time = SecondsFromDate(year, month, day, 0, 0, 0);
  return true;
}

bool IsBulletin(const DirectoryEntry& entry) {
  return UpperCase(entry.destination).starts_with("ALL");
}

struct Held {
  const char* state;  // "downloaded", "partial", "queued" or ""
  uint64_t bytes;     // of a partial download
};

Held HeldState(const HeldFiles& held, int32_t number) {
  auto found = held.find(number);
  if (found == held.end()) return {"", 0};
  if (found->second.downloaded) return {"downloaded", 0};
  if (found->second.partialSize > 0) return {"partial", found->second.partialSize};
  return {"queued", 0};
}

std::string HeldText(const Held& held) {
  std::string text = held.state;
  if (held.bytes > 0) text += " " + std::to_string(held.bytes);
  return text;
}

std::string IsoTime(int32_t time) {
  const DateTime when = CalendarFromTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  return text;
}

std::string NumberText(int32_t number) {
  return HexText(static_cast<uint32_t>(number), true);
}

void WriteColumns(std::ostream& out, const std::vector<DirectoryEntry>& entries,
                  const HeldFiles& held) {
  out << kListingColumnHeader << "  Here\n";
  for (const DirectoryEntry& entry : entries) {
    out << PrintableText(ListingLineText(entry));
    const std::string here = HeldText(HeldState(held, entry.fileNumber));
    if (!here.empty()) out << "   " << here;  // under "Here", one column past "Read"
    out << '\n';
  }
}

void WriteTsv(std::ostream& out, const std::vector<DirectoryEntry>& entries,
              const HeldFiles& held) {
  out << "number\tsize\tto\tfrom\tuploaded\ttitle\tread\there\tbytes_here\n";
  for (const DirectoryEntry& entry : entries) {
    const Held here = HeldState(held, entry.fileNumber);
    out << NumberText(entry.fileNumber) << '\t' << entry.fileSize << '\t'
        << PrintableText(entry.destination) << '\t' << PrintableText(entry.source) << '\t'
        << IsoTime(entry.uploadTime) << '\t' << PrintableText(entry.title) << '\t'
        << entry.downloadCount << '\t' << here.state << '\t' << here.bytes << '\n';
  }
}

void WriteJson(std::ostream& out, const std::vector<DirectoryEntry>& entries,
               const HeldFiles& held) {
  out << "[";
  const char* separator = "\n";
  for (const DirectoryEntry& entry : entries) {
    const Held here = HeldState(held, entry.fileNumber);
    out << separator << "  {\"number\": \"" << NumberText(entry.fileNumber)
        << "\", \"size\": " << entry.fileSize << ", \"to\": " << JsonString(entry.destination)
        << ", \"from\": " << JsonString(entry.source) << ", \"uploaded\": \""
        << IsoTime(entry.uploadTime) << "\", \"title\": " << JsonString(entry.title)
        << ", \"keywords\": " << JsonString(entry.keywords) << ", \"read\": " << entry.downloadCount
        << ", \"here\": \"" << here.state << "\", \"bytes_here\": " << here.bytes << "}";
    separator = ",\n";
  }
  out << (entries.empty() ? "]\n" : "\n]\n");
}

}  // namespace

bool ParseListOptions(const std::vector<std::string>& arguments, ListOptions& options,
                      std::string& error) {
  options = {};
  ArgumentReader reader(arguments);
  while (reader.NextIsOption()) {
    const std::string option = reader.TakeOption();
    bool* flag = option == "--to-me"       ? &options.toMe
                 : option == "--bulletins" ? &options.bulletins
                 : option == "--help"      ? &options.help
                                           : nullptr;
    std::string value;
    if (flag != nullptr || option == "--tsv" || option == "--json") {
      if (!reader.OptionWithoutValue()) {
        error = option + " takes no value";
        return false;
      }
      if (flag != nullptr) {
        *flag = true;
        continue;
      }
      const ListFormat format = option == "--tsv" ? ListFormat::kTsv : ListFormat::kJson;
      if (options.format != ListFormat::kColumns && options.format != format) {
        error = "--tsv and --json do not go together";
        return false;
      }
      options.format = format;
    } else if (option == "--satellite" || option == "--since" || option == "--title") {
      if (!reader.TakeValue(value) || value.empty()) {
        error = option + " needs a value";
        return false;
      }
      if (option == "--satellite") {
        options.satellite = UpperCase(value);
      } else if (option == "--title") {
        options.titleWord = value;
      } else if (!ParseDate(value, options.sinceTime)) {
        error = "--since takes a date as YYYY-MM-DD, not \"" + value + "\"";
        return false;
      } else {
        options.since = true;
      }
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  if (!reader.AtEnd()) {
    error = "unexpected argument \"" + reader.TakeOperand() + "\"";
    return false;
  }
  return true;
}

bool ListFilterPasses(const DirectoryEntry& entry, const ListOptions& options,
                      const ShortString& myCallsign) {
  if (options.toMe && !AddressedTo(entry, myCallsign)) return false;
  if (options.bulletins && !IsBulletin(entry)) return false;
  if (options.since && entry.uploadTime < options.sinceTime) return false;
  if (!options.titleWord.empty() &&
      UpperCase(entry.title).find(UpperCase(options.titleWord)) == ShortString::npos) {
    return false;
  }
  return true;
}

int RunListCommand(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
  ListOptions options;
  std::string error;
  if (!ParseListOptions(arguments, options, error)) {
    err << kName << error << "\nTry 'orblink list --help'.\n";
    return kExitBadCommandLine;
  }
  if (options.help) {
    out << kListUsage;
    return kExitSuccess;
  }
  if (!ReadSettings()) {
    err << kName << kSettingsFileName << " not found: run it in the station folder\n";
    return kExitUserError;
  }
  if (options.toMe && gSettings.myCallsign.empty()) {
    err << kName << "--to-me needs MYCALL (line 11 of " << kSettingsFileName << ")\n";
    return kExitUserError;
  }
  const ShortString satellite =
      options.satellite.empty() ? gSettings.satelliteCallsign : options.satellite;
  std::vector<DirectoryEntry> entries;
  if (!LoadLocalDirectory(DirectoryFileName(satellite), gSettings.sortBySize, entries, error)) {
    err << kName << error << '\n';
    return kExitUserError;
  }
  std::erase_if(entries, [&](const DirectoryEntry& entry) {
    return !ListFilterPasses(entry, options, gSettings.myCallsign);
  });
  const HeldFiles held = FindHeldFiles();
  switch (options.format) {
    case ListFormat::kColumns:
      WriteColumns(out, entries, held);
      break;
    case ListFormat::kTsv:
      WriteTsv(out, entries, held);
      break;
    case ListFormat::kJson:
      WriteJson(out, entries, held);
      break;
  }
  return kExitSuccess;
}

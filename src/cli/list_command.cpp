/*
 * Prints a satellite's local directory, filtered by the options, next to what the station folder
 * holds of each file. RunList parses the options, reads the settings into the shared gSettings,
 * loads the entries, drops those that ListFilterPasses refuses and hands the rest to one of three
 * writers. The settings must be read before the load and the filter, which take the sorting and
 * MYCALL from them. The writers look up each entry's number in one HeldFiles map made beforehand.
 */
#include "cli/list_command.h"

#include <cstdio>

#include "cli/arguments.h"
#include "cli/held_files.h"
#include "cli/local_directory.h"
#include "cli/printable_text.h"
#include "cli/station_folder.h"
#include "cli/subcommands.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "store/listing.h"
#include "store/time_conv.h"

const char kListUsage[] =
    "usage: orblink list [--satellite CALL] [--to-me] [--bulletins]\n"
    "                    [--since YYYY-MM-DD] [--title WORD] [--tsv | --json]\n"
    "\n"
    "Lists the local directory of the satellite named in ORBLINK.CNF (or CALL),\n"
    "oldest first (smallest first when ORBLINK.CNF sorts by size), with what this\n"
    "folder holds of each file: downloaded, partial (with the bytes so far) or\n"
    "queued.\n"
    "\n"
    "  --satellite CALL  the directory of this satellite\n"
    "  --to-me           only files addressed to MYCALL\n"
    "  --bulletins       only bulletins (addressed to ALL...)\n"
    "  --since DATE      only files uploaded on or after this day (UTC)\n"
    "  --title WORD      only files whose title holds WORD (any letter case)\n"
    "  --tsv             tab-separated columns with a heading line, for scripts\n"
    "  --json            a JSON array of objects, for scripts\n";

namespace {

constexpr char kCommand[] = "list";

constexpr OptionSpec kOptions[] = {
    {"satellite", "CALL"}, {"to-me", nullptr}, {"bulletins", nullptr}, {"since", "YYYY-MM-DD"},
    {"title", "WORD"},     {"tsv", nullptr},   {"json", nullptr},
};

// YYYY-MM-DD, digits where the pattern has them.
bool ParseDate(const std::string& text, int32_t& time) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Digits are checked first because std::stoi would throw on letters and accept a sign or leading
  // blanks. "2024-02-30" passes this loop and is refused by DateExists.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  // The years a signed 32-bit time reaches in full.
  if (year < 1970 || year > 2037 || !DateExists(year, month, day)) return false;
  // Midnight at the start of the day, so --since takes in the whole of the day named.
  time = SecondsFromDate(year, month, day, 0, 0, 0);
  return true;
}

bool IsBulletin(const DirectoryEntry& entry) {
  // A prefix test in any letter case: "ALL", "all" and "ALLUSA" all count.
  return UpperCase(entry.destination).starts_with("ALL");
}

// "partial 120" for a partial download, else the state's name.
std::string HeldText(const HeldFile& held) {
  std::string text = HeldStateName(held.state);
  // Only a partial download carries a size, so "downloaded" and "queued" stand alone.
  if (held.partialSize > 0) text += " " + std::to_string(held.partialSize);
  return text;
}

// Gives text such as "2024-03-09T07:05:00Z", without quotes or backslashes, so WriteJson can put
// it between quotes as it is.
std::string IsoTime(int32_t time) {
  const DateTime when = CalendarFromTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  return text;
}

void WriteColumns(std::ostream& out, const std::vector<DirectoryEntry>& entries,
                  const HeldFiles& held) {
  out << kListingColumnHeader << "  Here\n";
  for (const DirectoryEntry& entry : entries) {
    out << PrintableText(ListingLineText(entry));
    const std::string here = HeldText(HeldFileOf(held, entry.fileNumber));
    if (!here.empty()) out << "   " << here;  // under "Here", one column past "Read"
    out << '\n';
  }
}

void WriteTsv(std::ostream& out, const std::vector<DirectoryEntry>& entries,
              const HeldFiles& held) {
  // The rows below must keep the order of these nine columns. A file the folder holds nothing of
  // has an empty "here" and 0 in "bytes_here".
  out << "number\tsize\tto\tfrom\tuploaded\ttitle\tread\there\tbytes_here\n";
  for (const DirectoryEntry& entry : entries) {
    const HeldFile here = HeldFileOf(held, entry.fileNumber);
    out << FileNumberText(entry.fileNumber) << '\t' << entry.fileSize << '\t'
        << PrintableText(entry.destination) << '\t' << PrintableText(entry.source) << '\t'
        << IsoTime(entry.uploadTime) << '\t' << PrintableText(entry.title) << '\t'
        << entry.downloadCount << '\t' << HeldStateName(here.state) << '\t' << here.partialSize
        << '\n';
  }
}

void WriteJson(std::ostream& out, const std::vector<DirectoryEntry>& entries,
               const HeldFiles& held) {
  out << "[";
  // Written before each object, not after it: a line break for the first, a comma and a line break
  // from then on, so no comma trails the last one. Without entries the output is "[]".
  const char* separator = "\n";
  for (const DirectoryEntry& entry : entries) {
    const HeldFile here = HeldFileOf(held, entry.fileNumber);
    // The number goes out as a string because it is hexadecimal, which a JSON number cannot
    // express.
    out << separator << "  {\"number\": \"" << FileNumberText(entry.fileNumber)
        << "\", \"size\": " << entry.fileSize << ", \"to\": " << JsonString(entry.destination)
        << ", \"from\": " << JsonString(entry.source) << ", \"uploaded\": \""
        << IsoTime(entry.uploadTime) << "\", \"title\": " << JsonString(entry.title)
        << ", \"keywords\": " << JsonString(entry.keywords) << ", \"read\": " << entry.downloadCount
        << ", \"here\": \"" << HeldStateName(here.state)
        << "\", \"bytes_here\": " << here.partialSize << "}";
    separator = ",\n";
  }
  out << (entries.empty() ? "]\n" : "\n]\n");
}

}  // namespace

bool ParseListOptions(const std::vector<std::string>& arguments, ListOptions& options,
                      std::string& error) {
  // Clears what an earlier call left. On false the options may be only partly filled, and `error`
  // says why.
  options = {};
  ParsedArguments parsed;
  if (!ParseArguments(arguments, kOptions, parsed, error)) return false;
  if (!parsed.positional.empty()) {
    error = "unexpected argument \"" + parsed.positional[0] + "\"";
    return false;
  }
  if (parsed.Has("tsv") && parsed.Has("json")) {
    error = "--tsv and --json do not go together";
    return false;
  }
  // An empty satellite stands for the one in ORBLINK.CNF and an empty title word for no title
  // filter, so without this check "--title=" would pass as if it had not been given.
  for (const char* name : {"satellite", "title"}) {
    if (parsed.Has(name) && parsed.Value(name).empty()) {
      error = std::string("--") + name + " needs a value";
      return false;
    }
  }
  if (parsed.Has("since")) {
    if (!ParseDate(parsed.Value("since"), options.sinceTime)) {
      error = "--since takes a date as YYYY-MM-DD, not \"" + parsed.Value("since") + "\"";
      return false;
    }
    // A flag of its own, because 1970-01-01 is an accepted date and its time is 0.
    options.since = true;
  }
  options.satellite = UpperCase(parsed.Value("satellite"));
  options.titleWord = parsed.Value("title");
  options.toMe = parsed.Has("to-me");
  options.bulletins = parsed.Has("bulletins");
  options.format = parsed.Has("tsv")    ? ListFormat::kTsv
                   : parsed.Has("json") ? ListFormat::kJson
                                        : ListFormat::kColumns;
  return true;
}

// The filters add up: --to-me with --bulletins asks for entries that pass both. An upload at
// exactly `sinceTime` passes. The title word may stand anywhere, and both sides are upper-cased,
// so "net" finds "Internet news".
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

int RunList(const std::vector<std::string>& arguments, CommandIo& io) {
  ListOptions options;
  std::string error;
  if (!ParseListOptions(arguments, options, error)) return BadCommandLine(io, kCommand, error);
  if (!ReadStationSettings(error)) return UserError(io, kCommand, error);
  // An empty MYCALL names nobody to filter for, so the run ends with a message before the
  // directory is loaded.
  if (options.toMe && gSettings.myCallsign.empty()) {
    return UserError(io, kCommand,
                     std::string("--to-me needs MYCALL (line 11 of ") + kSettingsFileName + ")");
  }
  std::vector<DirectoryEntry> entries;
  if (!LoadLocalDirectory(DirectoryFileName(options.satellite), gSettings.sortBySize, entries,
                          error)) {
    return UserError(io, kCommand, error);
  }
  // Erasing in place keeps the order in which the entries were loaded.
  std::erase_if(entries, [&](const DirectoryEntry& entry) {
    return !ListFilterPasses(entry, options, gSettings.myCallsign);
  });
  const HeldFiles held = FindHeldFiles();
  switch (options.format) {
    case ListFormat::kColumns:
      WriteColumns(io.out, entries, held);
      break;
    case ListFormat::kTsv:
      WriteTsv(io.out, entries, held);
      break;
    case ListFormat::kJson:
      WriteJson(io.out, entries, held);
      break;
  }
  // A listing left empty by the filters is still a success: the writers print the heading alone,
  // or "[]".
  return kExitSuccess;
}

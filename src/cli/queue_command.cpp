/*
 * Turns a command line into empty .PDL files in the station folder. RunQueue parses the options,
 * reads the settings and then takes one of two paths: QueueNumbers works through the numbers
 * given, while QueueMine first collects numbers from the local directory and hands them to
 * QueueNumbers. What the folder holds of a file decides whether MakeQueuedFile runs for it.
 * Settings come before QueueMine because it takes MYCALL, and by default the satellite, from
 * gSettings.
 */
#include "cli/queue_command.h"

#include "cli/arguments.h"
#include "cli/held_files.h"
#include "cli/local_directory.h"
#include "cli/station_folder.h"
#include "cli/subcommands.h"
#include "shell/dos.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "store/transfer_files.h"

const char kQueueUsage[] =
    "usage: orblink queue NUMBER...\n"
    "       orblink queue --mine [--satellite CALL]\n"
    "\n"
    "Queues downloads for the station's F2: an empty NUMBER.PDL for each file\n"
    "number (hexadecimal, as the listing shows it). A file already downloaded is\n"
    "refused; one already queued or partly downloaded is left as it is.\n"
    "\n"
    "  --mine            every file of the directory addressed to MYCALL that is\n"
    "                    not here\n"
    "  --satellite CALL  with --mine: the directory of this satellite\n";

namespace {

constexpr char kCommand[] = "queue";

constexpr OptionSpec kOptions[] = {{"mine", nullptr}, {"satellite", "CALL"}};

// Queues one number that the folder does not hold; false when the file could not be made.
bool MakeQueuedFile(int32_t number, CommandIo& io) {
  const ShortString name = TransferFileName(number, ".PDL");
  // Opens an existing file as it is, so a partial download is never emptied.
  ByteFile file;
  int result = OpenOrCreateByteFile(file, name);
  // Closed only if it opened; a failed close counts as a failure to make the file.
  if (result == kFileOk) result = CloseByteFile(file);
  if (result != kFileOk) {
    (void)UserError(io, kCommand, FolderFailure("cannot make " + name, result));
    return false;
  }
  io.out << "Queued " << FileNumberText(number) << " as " << name << '\n';
  return true;
}

// A number that is refused or fails does not stop the rest; the exit code keeps the error, since
// later successes do not reset it.
int QueueNumbers(const std::vector<int32_t>& numbers, CommandIo& io) {
  HeldFiles held = FindHeldFiles();
  int code = kExitSuccess;
  for (int32_t number : numbers) {
    const HeldFile here = HeldFileOf(held, number);
    switch (here.state) {
      case HeldState::kDownloaded:
        code = UserError(io, kCommand,
                         FileNumberText(number) + " is already downloaded (" +
                             TransferFileName(number, ".DL") + ")");
        break;
      case HeldState::kPartial:
        io.out << FileNumberText(number) << " is already partly downloaded (" << here.partialSize
               << " bytes)\n";
        break;
      case HeldState::kQueued:
        io.out << FileNumberText(number) << " is already queued\n";
        break;
      case HeldState::kNone:
        if (MakeQueuedFile(number, io)) {
          // Keeps the map in step with the folder: with 1A2B given twice, the second is reported
          // as already queued.
          held[number] = {HeldState::kQueued, 0};
        } else {
          code = kExitUserError;
        }
        break;
    }
  }
  return code;
}

int QueueMine(const QueueOptions& options, CommandIo& io) {
  if (gSettings.myCallsign.empty()) {
    return UserError(io, kCommand,
                     std::string("--mine needs MYCALL (line 11 of ") + kSettingsFileName + ")");
  }
  std::vector<DirectoryEntry> entries;
  std::string error;
  if (!LoadLocalDirectory(DirectoryFileName(options.satellite), false, entries, error)) {
    return UserError(io, kCommand, error);
  }
  const HeldFiles held = FindHeldFiles();
  std::vector<int32_t> numbers;
  for (const DirectoryEntry& entry : entries) {
    // Partial downloads and queued files are left out here too, so QueueNumbers gets just the
    // numbers with nothing in the folder.
    if (AddressedTo(entry, gSettings.myCallsign) &&
        HeldFileOf(held, entry.fileNumber).state == HeldState::kNone) {
      numbers.push_back(entry.fileNumber);
    }
  }
  if (numbers.empty()) {
    io.out << "Nothing to queue: every file addressed to " << gSettings.myCallsign
           << " in the directory is here or queued\n";
    return kExitSuccess;
  }
  return QueueNumbers(numbers, io);
}

}  // namespace

bool ParseQueueNumber(const std::string& text, int32_t& number) {
  std::string digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.erase(0, 2);
  // "0x" alone leaves no digits. The search gives 0 only when the first character is not a space,
  // so " 1A" and a lone blank are refused.
  if (digits.empty() || digits.find_first_not_of(' ') != 0) return false;
  bool error = false;
  number = FileNumberFromName(NumberText::kTyped, digits, error);
  return !error && number != 0;
}

bool ParseQueueOptions(const std::vector<std::string>& arguments, QueueOptions& options,
                       std::string& error) {
  options = {};
  ParsedArguments parsed;
  if (!ParseArguments(arguments, kOptions, parsed, error)) return false;
  for (const std::string& operand : parsed.positional) {
    int32_t number = 0;
    if (!ParseQueueNumber(operand, number)) {
      error = "\"" + operand + "\" is not a file number (hexadecimal, as the listing shows it)";
      return false;
    }
    options.numbers.push_back(number);
  }
  options.mine = parsed.Has("mine");
  options.satellite = UpperCase(parsed.Value("satellite"));
  // Has tells an empty value from an absent option, which is allowed and means the configured
  // satellite.
  if (parsed.Has("satellite") && options.satellite.empty()) {
    error = "--satellite needs a value";
    return false;
  }
  // Both sides are equal when --mine comes with numbers or when neither is given; exactly one of
  // the two must be there.
  if (options.mine == !options.numbers.empty()) {
    error = options.mine ? "--mine takes no file numbers" : "no file number given";
    return false;
  }
  if (!options.satellite.empty() && !options.mine) {
    error = "--satellite goes with --mine";
    return false;
  }
  return true;
}

int RunQueue(const std::vector<std::string>& arguments, CommandIo& io) {
  QueueOptions options;
  std::string error;
  if (!ParseQueueOptions(arguments, options, error)) return BadCommandLine(io, kCommand, error);
  // Needed for plain numbers as well: without ORBLINK.CNF the folder is not a station folder and
  // nothing is queued in it.
  if (!ReadStationSettings(error)) return UserError(io, kCommand, error);
  return options.mine ? QueueMine(options, io) : QueueNumbers(options.numbers, io);
}

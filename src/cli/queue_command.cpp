#include "cli/queue_command.h"

#include "cli/command_line.h"
#include "cli/held_files.h"
#include "cli/local_directory.h"
#include "shell/dos.h"
#include "shell/read_settings.h"
#include "shell/settings.h"
#include "store/transfer_files.h"

const char kQueueUsage[] =
    "Usage: orblink queue NUMBER...\n"
    "       orblink queue --mine [--satellite CALL]\n"
    "Queues downloads for the station's F2: an empty NUMBER.PDL for each file number\n"
    "(hexadecimal, as the listing shows it). A file already downloaded is refused; one\n"
    "already queued or partly downloaded is left as it is.\n"
    "  --mine            every file of the directory addressed to MYCALL that is not here\n"
    "  --satellite CALL  with --mine: the directory of this satellite\n";

namespace {

constexpr char kName[] = "orblink queue: ";

ShortString Hex(int32_t number) {
  return HexText(static_cast<uint32_t>(number), true);
}

// Queues one number that the folder does not hold; false when the file could not be made.
bool MakeQueuedFile(int32_t number, std::ostream& out, std::ostream& err) {
  const ShortString name = TransferFileName(number, ".PDL");
  // Opens an existing file as it is, so a partial download is never emptied.
  ByteFile file;
  const int result = OpenOrCreateByteFile(file, name);
  if (result != kFileOk || CloseByteFile(file) != kFileOk) {
    err << kName << "could not make " << name << " (error " << result << ")\n";
    return false;
  }
  out << "Queued " << Hex(number) << " as " << name << '\n';
  return true;
}

int QueueNumbers(const std::vector<int32_t>& numbers, std::ostream& out, std::ostream& err) {
  HeldFiles held = FindHeldFiles();
  int code = kExitSuccess;
  for (int32_t number : numbers) {
    auto found = held.find(number);
    if (found != held.end() && found->second.downloaded) {
      err << kName << Hex(number) << " is already downloaded (" << TransferFileName(number, ".DL")
          << ")\n";
      code = kExitUserError;
    } else if (found != held.end() && found->second.partial) {
      out << Hex(number) << " is already "
          << (found->second.partialSize > 0
                  ? "partly downloaded (" + std::to_string(found->second.partialSize) + " bytes)"
                  : std::string("queued"))
          << '\n';
    } else if (MakeQueuedFile(number, out, err)) {
      held[number].partial = true;
    } else {
      code = kExitUserError;
    }
  }
  return code;
}

int QueueMine(const QueueOptions& options, std::ostream& out, std::ostream& err) {
  if (gSettings.myCallsign.empty()) {
    err << kName << "--mine needs MYCALL (line 11 of " << kSettingsFileName << ")\n";
    return kExitUserError;
  }
  const ShortString satellite =
      options.satellite.empty() ? gSettings.satelliteCallsign : options.satellite;
  std::vector<DirectoryEntry> entries;
  std::string error;
  if (!LoadLocalDirectory(DirectoryFileName(satellite), false, entries, error)) {
    err << kName << error << '\n';
    return kExitUserError;
  }
  const HeldFiles held = FindHeldFiles();
  std::vector<int32_t> numbers;
  for (const DirectoryEntry& entry : entries) {
    if (AddressedTo(entry, gSettings.myCallsign) && !held.contains(entry.fileNumber)) {
      numbers.push_back(entry.fileNumber);
    }
  }
  if (numbers.empty()) {
    out << "Nothing to queue: every file addressed to " << gSettings.myCallsign
        << " in the directory is here or queued\n";
    return kExitSuccess;
  }
  return QueueNumbers(numbers, out, err);
}

}  // namespace

bool ParseQueueNumber(const std::string& text, int32_t& number) {
  std::string digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.erase(0, 2);
  if (digits.empty() || digits.find_first_not_of(' ') != 0) return false;
  bool error = false;
  number = FileNumberFromName(NumberText::kTyped, digits, error);
  return !error && number != 0;
}

bool ParseQueueOptions(const std::vector<std::string>& arguments, QueueOptions& options,
                       std::string& error) {
  options = {};
  ArgumentReader reader(arguments);
  while (!reader.AtEnd()) {
    if (!reader.NextIsOption()) {
      if (reader.AtEnd()) break;
      const std::string operand = reader.TakeOperand();
      int32_t number = 0;
      if (!ParseQueueNumber(operand, number)) {
        error = "\"" + operand + "\" is not a file number (hexadecimal, as the listing shows it)";
        return false;
      }
      options.numbers.push_back(number);
      continue;
    }
    const std::string option = reader.TakeOption();
    if (option == "--mine" || option == "--help") {
      if (!reader.OptionWithoutValue()) {
        error = option + " takes no value";
        return false;
      }
      (option == "--mine" ? options.mine : options.help) = true;
    } else if (option == "--satellite") {
      std::string value;
      if (!reader.TakeValue(value) || value.empty()) {
        error = "--satellite needs a value";
        return false;
      }
      options.satellite = UpperCase(value);
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  if (options.help) return true;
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

int RunQueueCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
  QueueOptions options;
  std::string error;
  if (!ParseQueueOptions(arguments, options, error)) {
    err << kName << error << "\nTry 'orblink queue --help'.\n";
    return kExitBadCommandLine;
  }
  if (options.help) {
    out << kQueueUsage;
    return kExitSuccess;
  }
  if (!ReadSettings()) {
    err << kName << kSettingsFileName << " not found: run it in the station folder\n";
    return kExitUserError;
  }
  return options.mine ? QueueMine(options, out, err) : QueueNumbers(options.numbers, out, err);
}

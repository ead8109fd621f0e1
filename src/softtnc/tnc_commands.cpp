// The TNC's command set, TNC-2 style: a command is a word, abbreviated down to its shortest
// form and in any letter case, then its arguments. Settings keep what they were given and say
// what they were before ("MONITOR was OFF"); an unknown word gets "?EH".
#include <cctype>
#include <vector>

#include "softtnc/soft_tnc.h"

namespace {

// The first five kinds act on the link or the mode or have their own value check; the last three
// are plain settings that differ only in which values they accept.
enum class TncCommandKind {
  kConnect,
  kDisconnect,
  kConverse,
  kTransparent,
  kConmode,
  kOnOff,
  kNumber,
  kText
};

struct TncCommandRow {
  const char* name;
  size_t shortest;  // letters needed at least
  TncCommandKind kind;
  // The power-on value. Null marks a command that acts and stores nothing, so ResetSoftTnc makes
  // no setting for it.
  const char* initial;
};

// Checked in this order; the first row the word abbreviates wins.
constexpr TncCommandRow kTncCommands[] = {
    {"8BITCONV", 1, TncCommandKind::kOnOff, "OFF"},
    {"AUTOLF", 2, TncCommandKind::kOnOff, "ON"},
    {"BEACON", 1, TncCommandKind::kText, "EVERY 0"},
    {"BTEXT", 2, TncCommandKind::kText, ""},
    {"CONNECT", 1, TncCommandKind::kConnect, nullptr},
    {"CMDTIME", 2, TncCommandKind::kNumber, "1"},
    {"CONMODE", 4, TncCommandKind::kConmode, "CONVERS"},
    {"CONOK", 4, TncCommandKind::kOnOff, "ON"},
    {"CONVERSE", 4, TncCommandKind::kConverse, nullptr},
    {"DISCONNECT", 1, TncCommandKind::kDisconnect, nullptr},
    {"DWAIT", 2, TncCommandKind::kNumber, "0"},
    {"ECHO", 1, TncCommandKind::kOnOff, "ON"},
    {"FLOW", 1, TncCommandKind::kOnOff, "ON"},
    {"FRACK", 2, TncCommandKind::kNumber, "3"},
    {"FULLDUP", 2, TncCommandKind::kOnOff, "OFF"},
    {"HID", 1, TncCommandKind::kOnOff, "OFF"},
    {"K", 1, TncCommandKind::kConverse, nullptr},
    {"MAXFRAME", 2, TncCommandKind::kNumber, "4"},
    {"MCON", 2, TncCommandKind::kOnOff, "OFF"},
    {"MONITOR", 1, TncCommandKind::kOnOff, "ON"},
    {"MYCALL", 2, TncCommandKind::kText, "NOCALL"},
    {"NEWMODE", 2, TncCommandKind::kOnOff, "ON"},
    {"PACLEN", 1, TncCommandKind::kNumber, "128"},
    {"PACTIME", 4, TncCommandKind::kText, "AFTER 2"},
    {"PERSIST", 2, TncCommandKind::kNumber, "63"},
    {"RETRY", 2, TncCommandKind::kNumber, "10"},
    {"SLOTTIME", 2, TncCommandKind::kNumber, "10"},
    {"TRANS", 1, TncCommandKind::kTransparent, nullptr},
    {"TXDELAY", 2, TncCommandKind::kNumber, "30"},
    {"UNPROTO", 1, TncCommandKind::kText, "CQ"},
    {"XFLOW", 1, TncCommandKind::kOnOff, "ON"},
    {"XMITOK", 2, TncCommandKind::kOnOff, "ON"},
};

constexpr size_t kMostDigipeaters = 7;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Strips spaces only; a tab stays part of the text.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// `word` must already be in upper case, since the comparison is exact. A word longer than the full
// name does not match.
bool Abbreviates(const std::string& word, const std::string& full, size_t shortest) {
  return word.size() >= shortest && word.size() <= full.size() &&
         full.compare(0, word.size(), word) == 0;
}

// Row order settles what the shortest forms leave open: "CON" fits CONNECT, which comes first,
// while "CONV" differs from CONNECT at the fourth letter and goes on to CONVERSE. A new row placed
// too early can take over abbreviations of the rows below it.
const TncCommandRow* FindCommand(const std::string& word) {
  const std::string upper = Upper(word);
  for (const TncCommandRow& row : kTncCommands) {
    if (Abbreviates(upper, row.name, row.shortest)) return &row;
  }
  return nullptr;
}

// "ON" or "OFF" for an on/off value, empty when it is neither (or could be both).
std::string OnOffValue(const std::string& value) {
  const std::string upper = Upper(value);
  const bool on = Abbreviates(upper, "ON", 1) || Abbreviates(upper, "YES", 1);
  const bool off = Abbreviates(upper, "OFF", 1) || Abbreviates(upper, "NO", 1);
  // "O" begins both ON and OFF, so both flags are true; "MAYBE" sets neither. Equal flags
  // therefore mean there is no clear answer.
  if (on == off) return {};
  return on ? "ON" : "OFF";
}

// Accepts decimal digits, or "$" followed by at least one hex digit, so "$1F" passes while "$" and
// "1F" do not. Only the form is checked, not the range.
bool NumberValue(const std::string& value) {
  if (value.empty()) return false;
  const bool hex = value[0] == '$';
  if (hex && value.size() == 1) return false;
  for (size_t i = hex ? 1 : 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (hex ? !std::isxdigit(c) : !std::isdigit(c)) return false;
  }
  return true;
}

// Whatever abbreviation was typed, one fixed spelling is stored: "c" becomes "CONVERS" and "t"
// becomes "TRANS".
std::string ConmodeValue(const std::string& value) {
  const std::string upper = Upper(value);
  if (Abbreviates(upper, "CONVERSE", 1)) return "CONVERS";
  if (Abbreviates(upper, "TRANSPARENT", 1)) return "TRANS";
  return {};
}

std::string LinkStateText(const SoftTnc& tnc) {
  switch (tnc.link) {
    case SoftTncLinkPhase::kIdle:
      return "DISCONNECTED";
    case SoftTncLinkPhase::kConnecting:
      return "CONNECT in progress";
    case SoftTncLinkPhase::kConnected:
      return "CONNECTED to " + tnc.connectTarget;
    case SoftTncLinkPhase::kDisconnecting:
      return "DISCONNECT in progress";
  }
  return {};
}

// A setting: shows it without a value, otherwise takes the value and says the old one.
void RunSetting(SoftTnc& tnc, const TncCommandRow& row, const std::string& argument) {
  // A reference into the map, so the assignment at the end changes the stored setting itself.
  std::string& setting = tnc.settings[row.name];
  if (argument.empty()) {
    SoftTncPrintLine(tnc, std::string(row.name) + " " + setting);
    return;
  }
  // Stays empty when the check for the row's kind refuses the argument; that is the sign of a bad
  // parameter, and the old setting is kept.
  std::string value;
  switch (row.kind) {
    case TncCommandKind::kOnOff:
      value = OnOffValue(argument);
      break;
    case TncCommandKind::kNumber:
      if (NumberValue(argument)) value = argument;
      break;
    case TncCommandKind::kConmode:
      value = ConmodeValue(argument);
      break;
    default:
      // Callsigns are kept in upper case; other texts are stored as typed.
      value = row.name == std::string("MYCALL") ? Upper(argument) : argument;
      break;
  }
  if (value.empty()) {
    SoftTncPrintLine(tnc, "?bad parameter");
    return;
  }
  // Must come before the assignment, because `setting` still holds the old value here.
  SoftTncPrintLine(tnc, std::string(row.name) + " was " + setting);
  setting = value;
}

// "CALL", "CALL VIA DIGI1,DIGI2" or "CALL V DIGI1 DIGI2": the words after VIA, split at commas
// and spaces, are the digipeaters. Anything else after the callsign is ignored, as before.
bool ConnectCommand(SoftTnc& tnc, const std::string& argument) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, so it needs no handling after the loop. Runs of separators
  // make no empty words: "w1aw v digi1, digi2" gives W1AW, V, DIGI1 and DIGI2, and the last two
  // become `via`.
  for (char c : argument + " ") {
    if (c == ' ' || c == ',') {
      if (!word.empty()) words.push_back(Upper(word));
      word.clear();
    } else {
      word += c;
    }
  }
  std::vector<std::string> via;
  if (words.size() > 1 && Abbreviates(words[1], "VIA", 1)) {
    via.assign(words.begin() + 2, words.end());
    // VIA with no digipeater after it, or with more than the limit, refuses the whole command
    // before the link is touched.
    if (via.empty() || via.size() > kMostDigipeaters) return false;
  }
  SoftTncConnect(tnc, words[0], via);
  return true;
}

}  // namespace

void ResetSoftTnc(SoftTnc& tnc, const SoftTncOptions& options) {
  // The two sides belong to the owner, which sets them before the reset; they are saved here
  // because the next assignment clears the whole record.
  TncStationSide* station = tnc.station;
  TncRadio* radio = tnc.radio;
  tnc = SoftTnc{};
  tnc.options = options;
  tnc.station = station;
  tnc.radio = radio;
  for (const TncCommandRow& row : kTncCommands) {
    if (row.initial != nullptr) tnc.settings[row.name] = row.initial;
  }
  // These four follow the options and must come after the loop, which has just filled in the
  // table's values: MONITOR is ON in the table but OFF with default options.
  tnc.settings["ECHO"] = options.echo ? "ON" : "OFF";
  tnc.settings["MONITOR"] = options.monitor ? "ON" : "OFF";
  tnc.settings["XFLOW"] = options.softwareFlow ? "ON" : "OFF";
  tnc.settings["MYCALL"] = Upper(options.callsign);
}

bool SoftTncSettingOn(const SoftTnc& tnc, const std::string& name) {
  return SoftTncSetting(tnc, name) == "ON";
}

// Needs the full upper-case name, not an abbreviation. An unknown name gives an empty string and
// adds nothing to the map, so SoftTncSettingOn reads it as off.
std::string SoftTncSetting(const SoftTnc& tnc, const std::string& name) {
  auto found = tnc.settings.find(name);
  return found == tnc.settings.end() ? std::string() : found->second;
}

// Runs one typed line and ends with a new prompt, unless the command leaves command mode. For "my
// w1aw" the word "my" finds MYCALL, RunSetting prints "MYCALL was NOCALL" if that was the value,
// stores "W1AW", and the prompt follows.
void SoftTncExecuteLine(SoftTnc& tnc, const std::string& typed) {
  tnc.commandLines.push_back(typed);
  const std::string text = Trimmed(typed);
  if (text.empty()) {
    SoftTncPrompt(tnc, false);
    return;
  }
  const size_t space = text.find(' ');
  const std::string word = text.substr(0, space);
  // Without a space, `word` is the whole text and the argument is empty, which makes CONNECT
  // report the link state and a setting show its value.
  const std::string argument = space == std::string::npos ? "" : Trimmed(text.substr(space));
  const TncCommandRow* row = FindCommand(word);
  if (row == nullptr) {
    SoftTncPrintLine(tnc, "?EH");
    SoftTncPrompt(tnc, false);
    return;
  }
  switch (row->kind) {
    case TncCommandKind::kConnect:
      if (argument.empty()) {
        SoftTncPrintLine(tnc, "Link state is: " + LinkStateText(tnc));
      } else if (!ConnectCommand(tnc, argument)) {
        SoftTncPrintLine(tnc, "?bad parameter");
      }
      break;
    case TncCommandKind::kDisconnect:
      SoftTncDisconnect(tnc);
      break;
    case TncCommandKind::kConverse:
      tnc.mode = SoftTncMode::kConverse;
      // Returns without a prompt, since what the station types next is no longer a command; the
      // transparent case does the same.
      return;
    case TncCommandKind::kTransparent:
      tnc.mode = SoftTncMode::kTransparent;
      return;
    default:
      RunSetting(tnc, *row, argument);
      break;
  }
  SoftTncPrompt(tnc, false);
}

#include "script/runs.h"

#include <string_view>

#include "editor/menu.h"
#include "script/settings.h"
#include "platform/dos/host_paths.h"
#include "platform/dos/runtime_error.h"
#include "platform/stdio/text_output.h"
#include "state/state.h"
#include "target/access.h"
#include "target/defaults.h"
#include "target/flags.h"
#include "target/switches.h"
#include "platform/pc/terminate.h"
#include "platform/pc/exit_status.h"

namespace vantor {

namespace {

constexpr std::string_view kSeeHelp = "see vantor --help";

bool StartsWith(std::string_view word, std::string_view prefix) {
  return word.substr(0, prefix.size()) == prefix;
}

// ---------------------------------------------------------------------------
// The pairs of --set.

// A pair as given, with what it names and the value read from it.
struct Pair {
  std::string_view word;   // name=value as given
  std::string_view name;
  std::string_view text;   // the value's text form
  const Setting* setting;  // null: "file"
  SettingValue value;
};
Pair pairs[LongOptions::kMaxPairs];
int pairCount = 0;

// The flags as read, then as they are to be written.
FlagReadings flags;
FileIdentity flagsIdentity;

// The bytes of a value's text form (the escapes undone), for the file's
// path the longest.
HostPath valueBytes;

bool UnescapeValue(std::string_view text) {
  const bool good = Unescape(text, valueBytes.text, HostPath::kCapacity, valueBytes.length);
  valueBytes.text[good ? valueBytes.length : 0] = '\0';
  return good;
}

void PairProblem(const Pair& pair, std::string_view text) { ReportProblem(pair.word, text); }

// Reads every pair without looking at the target: each name must be known
// and named once, each value one the setting takes. Every pair that is not
// gets its message; true when there was none.
bool ReadPairs(const LongOptions& options) {
  bool good = true;
  pairCount = 0;
  for (int i = 0; i < options.pairCount; ++i) {
    Pair& pair = pairs[pairCount++];
    pair = Pair{options.pairs[i], {}, {}, nullptr, {}};
    const size_t equals = pair.word.find('=');
    if (equals == std::string_view::npos) {
      PairProblem(pair, "not a setting: give name=value");
      good = false;
      continue;
    }
    pair.name = pair.word.substr(0, equals);
    pair.text = pair.word.substr(equals + 1);
    pair.setting = FindSetting(pair.name);
    if (pair.setting == nullptr && pair.name != "file") {
      PairProblem(pair, "no such setting (vantor --show prints every name)");
      good = false;
      continue;
    }
    bool repeated = false;
    for (int k = 0; k < pairCount - 1; ++k)
      if (pairs[k].name == pair.name) repeated = true;
    if (repeated) {
      PairProblem(pair, "named more than once");
      good = false;
      continue;
    }
    if (!UnescapeValue(pair.text)) {
      PairProblem(pair, "a \"\\\" that is not \"\\\\\" or \"\\x\" and two hexadecimal digits");
      good = false;
      continue;
    }
    if (pair.setting == nullptr) continue;  // the file is compared with the target's later
    std::string_view reason;
    if (!ParseSetting(*pair.setting, valueBytes.View(), pair.value, reason)) {
      PairProblem(pair, Concat<255>("takes ", reason).View());
      good = false;
    }
  }
  return good;
}

// The file a "file=" pair names is the target: the same file, however the
// path is spelled.
bool NamesTarget(const Pair& pair) {
  static DosFile probe;
  if (!UnescapeValue(pair.text) || !TryOpenHostFile(probe, valueBytes.CString(), FileAccess::ReadOnly))
    return false;
  const FileIdentity named = IdentityOf(probe);
  CloseFile(probe);
  return named.device == flagsIdentity.device && named.inode == flagsIdentity.inode;
}

// Compares every pair with the target as read: the target must hold each
// setting named, and a read-only one (the file, the version, its mark)
// must be what the target has. True when all are.
bool CheckPairsWithTarget() {
  bool good = true;
  for (int i = 0; i < pairCount; ++i) {
    const Pair& pair = pairs[i];
    if (pair.setting == nullptr) {
      if (!NamesTarget(pair)) {
        PairProblem(pair, "names another file than the target");
        good = false;
      }
      continue;
    }
    const Setting& setting = *pair.setting;
    if (!TargetHolds(setting, flags)) {
      PairProblem(pair, Concat<255>("the target has no ", SettingMarker(setting), " marker").View());
      good = false;
    } else if (IsReadOnly(setting) && !SettingEquals(setting, pair.value, flags)) {
      PairProblem(pair, Concat<255>("read-only, and the target's is ", SettingText(setting, flags)).View());
      good = false;
    }
  }
  return good;
}

// ---------------------------------------------------------------------------
// The output of --show.

void Put(std::string_view text) { WriteTextTo(TextStream::Output, text); }

// A text form, in JSON a string's content: its quotes and backslashes escaped.
void PutForm(std::string_view form, bool json) {
  if (!json) return Put(form);
  size_t start = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '"' && form[i] != '\\') continue;
    Put(form.substr(start, i - start));
    Put("\\");
    start = i;
  }
  Put(form.substr(start));
}

// One entry after the first (the file's); a null value (a setting the
// target does not hold) only in JSON.
void PutEntry(std::string_view name, const std::string_view* form, bool json) {
  if (!json) {
    Put(name);
    Put("=");
    PutForm(*form, false);
    Put("\n");
    return;
  }
  Put(",\n  \"");
  Put(name);
  Put("\": ");
  if (form == nullptr) return Put("null");
  Put("\"");
  PutForm(*form, true);
  Put("\"");
}

// The first entry, the Linux path in its text form, a byte at a time.
void PutPathEntry(bool json) {
  Put(json ? "{\n  \"file\": \"" : "file=");
  for (char byte : TargetHostPath.View()) {
    char form[4];
    PutForm(std::string_view(form, static_cast<size_t>(EscapeByte(static_cast<uint8_t>(byte), form))), json);
  }
  Put(json ? "\"" : "\n");
}

void PrintSettings(bool json) {
  PutPathEntry(json);
  for (const Setting& setting : kSettings) {
    if (!TargetHolds(setting, flags)) {
      if (json) PutEntry(setting.name, nullptr, true);
      continue;
    }
    const ShortString<80> text = SettingText(setting, flags);
    const std::string_view form = text.View();
    PutEntry(setting.name, &form, json);
  }
  if (json) Put("\n}\n");
}

// ---------------------------------------------------------------------------

void ReportRuntimeError(std::string_view report) { ReportProblem(TargetSubject(), report); }

// Finds the target, the first copy that opens for reading, and notes its
// Linux path; ends the run when there is none, or, for --set, when that copy
// is not writable. A copy that is is also the first that opens for reading
// and writing, so the operations of --set look it up so, each taking the
// look-up's open for its own.
void FindScriptTarget(bool forWriting) {
  PathText working = TargetFileName;
  TargetAccess.lookUpForReading = true;
  if (!FindTarget(working)) EndForTarget(kTargetNotFound);
  if (TargetAccess.hostPath != nullptr)
    TargetHostPath.Assign(TargetAccess.hostPath);
  else if (!HostPathOfName(working, TargetHostPath))
    EndForTarget(kTargetNotFound);
  if (!forWriting) return;
  if (!TargetWritable(working)) EndForTarget(kTargetNotWritable);
  TargetAccess.lookUpForReading = false;
}

// Writes what the pairs name, through the writes of the full-screen run:
// the defaults' (the values named, and the version, which takes its mark as
// the menu's write gives it) and the switches' (each flag named).
void WriteNamedSettings() {
  uint16_t fields = 0;
  bool flagNamed[kFlagCount] = {};
  for (int i = 0; i < pairCount; ++i) {
    const Setting* setting = pairs[i].setting;
    if (setting == nullptr || IsReadOnly(*setting)) continue;
    ApplySetting(*setting, pairs[i].value, flags);
    if (setting->kind == SettingKind::Flag)
      flagNamed[setting->index] = true;
    else
      fields |= DefaultsFieldBit(setting->field);
  }
  if (fields != 0) {
    UnmarkVersion(DefaultsRecord.TargetVersion);  // as the menu shows it, before its write
    WriteDefaults(fields | DefaultsFieldBit(kFieldVersion));
  }
  for (int i = 0; i < kFlagCount; ++i) {
    if (!flagNamed[i]) continue;
    PathText found = TargetFileName;
    WriteFlag(kFlagSwitches[i]->marker, flags[i].read, flags[i].value, found);
  }
}

// Sends the values; a standard output that does not take them is said as
// --help says it.
[[noreturn]] void EndWithOutput() {
  if (const int error = FlushTextOutput()) {
    ReportProblem("write error", ErrorText(error));
    Terminate(kExitOutputFailed);
  }
  Terminate(kExitNormal);
}

}  // namespace

int TakeLongOptions(int& argc, char** argv, LongOptions& options) {
  options = LongOptions{};
  int kept = 1;
  const char* stray = nullptr;  // a DOS-style word
  bool setGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!StartsWith(word, "--")) {
      if (stray == nullptr) stray = argv[i];
      argv[kept++] = argv[i];
      continue;
    }
    if (word == "--show" || word == "--set") {
      const RunMode mode = word == "--show" ? RunMode::Show : RunMode::Set;
      if (options.mode != RunMode::Interactive && options.mode != mode) {
        ReportProblem(word, "does not go with --show or --set given before it");
        return kExitBadUsage;
      }
      options.mode = mode;
      if (mode == RunMode::Set) {
        setGiven = true;
        while (i + 1 < argc && !StartsWith(argv[i + 1], "--")) {
          if (options.pairCount == LongOptions::kMaxPairs) {
            ReportProblem("--set", "more than 256 settings");
            return kExitBadUsage;
          }
          options.pairs[options.pairCount++] = argv[++i];
        }
      }
    } else if (word == "--json") {
      options.json = true;
    } else if (word == "--no-mouse") {
      options.noMouse = true;
    } else if (word == "--file" || StartsWith(word, "--file=")) {
      if (options.file != nullptr) {
        ReportProblem("--file", "given more than once");
        return kExitBadUsage;
      }
      if (word == "--file") {
        if (i + 1 >= argc) {
          ReportProblem("--file", "needs the path of the target");
          return kExitBadUsage;
        }
        options.file = argv[++i];
      } else {
        options.file = argv[i] + 7;
      }
      if (*options.file == '\0') {
        ReportProblem("--file", "needs the path of the target");
        return kExitBadUsage;
      }
    } else {
      ReportProblem(word, Concat<255>("no such option (", kSeeHelp, ")").View());
      return kExitBadUsage;
    }
  }
  argc = kept;
  argv[kept] = nullptr;
  if (options.json && options.mode != RunMode::Show) {
    ReportProblem("--json", "goes only with --show");
    return kExitBadUsage;
  }
  if (setGiven && options.pairCount == 0) {
    ReportProblem("--set", "needs one name=value pair or more");
    return kExitBadUsage;
  }
  if (options.mode != RunMode::Interactive && stray != nullptr) {
    ReportProblem(stray, options.mode == RunMode::Show ? "does not go with --show" : "does not go with --set");
    return kExitBadUsage;
  }
  return 0;
}

void RunScript(const LongOptions& options) {
  TargetAccess.hostPath = options.file;
  TargetAccess.openReadOnly = options.mode == RunMode::Show;
  TargetAccess.script = true;
  SetRuntimeErrorReporter(ReportRuntimeError);

  const bool setting = options.mode == RunMode::Set;
  if (setting && !ReadPairs(options)) Terminate(kExitBadUsage);
  FindScriptTarget(setting);
  ReadDefaults();
  ReadFlags(flags, flagsIdentity);
  if (!setting) {
    PrintSettings(options.json);
    EndWithOutput();
  }
  if (!CheckPairsWithTarget()) Terminate(kExitBadUsage);
  WriteNamedSettings();
  Terminate(kExitNormal);
}

int CheckTargetPath(const char* path) {
  TargetAccess.hostPath = path;
  TargetAccess.script = true;  // the messages go to standard error
  PathText unused;
  int status = 0;
  if (!FindTarget(unused)) {
    status = KindOfHostPath(path) == PathKind::NotRegular ? kTargetNotRegular : kTargetNotFound;
  } else if (!TargetWritable(unused)) {
    status = kTargetNotWritable;
  }
  if (status != 0) ReportProblem(path, ProblemText(static_cast<TargetProblem>(status)));
  TargetAccess = TargetAccessType{};
  return status;
}

void UseTargetPath(const char* path) {
  TargetAccess.hostPath = path;
  TargetFileName = std::string_view(path);  // what the screens call the target
}

}  // namespace vantor

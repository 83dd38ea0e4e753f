#include "script/set_pairs.h"

#include <optional>
#include <string_view>

#include "platform/dos/host_paths.h"
#include "script/escapes.h"
#include "script/text_forms.h"
#include "state/state.h"
#include "target/access.h"
#include "target/defaults.h"
#include "target/switches.h"
#include "target/values.h"

namespace vantor {

namespace {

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

// The bytes of a value's text form (the escapes undone), as many as the
// longest value takes, the file's path; none when the form is not one.
std::optional<HostPath> UnescapeValue(std::string_view text) {
  HostPath bytes;
  if (!Unescape(text, bytes.text, HostPath::kCapacity, bytes.length)) return std::nullopt;
  bytes.text[bytes.length] = '\0';
  return bytes;
}

void PairProblem(const Pair& pair, std::string_view text) { ReportProblem(pair.word, text); }

// The file a "file=" pair names is the target: the same file, however the
// path is spelled.
bool NamesTarget(const Pair& pair, const FileIdentity& identity) {
  static DosFile probe;
  const std::optional<HostPath> path = UnescapeValue(pair.text);
  if (!path || !TryOpenHostFile(probe, path->CString(), FileAccess::ReadOnly)) return false;
  const FileIdentity named = IdentityOf(probe);
  CloseFile(probe);
  return named.device == identity.device && named.inode == identity.inode;
}

}  // namespace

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
    const std::optional<HostPath> bytes = UnescapeValue(pair.text);
    if (!bytes) {
      PairProblem(pair, "a \"\\\" that is not \"\\\\\" or \"\\x\" and two hexadecimal digits");
      good = false;
      continue;
    }
    if (pair.setting == nullptr) continue;  // the file is compared with the target's later
    std::string_view reason;
    if (!ParseSetting(*pair.setting, bytes->View(), pair.value, reason)) {
      PairProblem(pair, Concat<255>("takes ", reason).View());
      good = false;
    }
  }
  return good;
}

bool CheckPairsWithTarget(const FlagReadings& flags, const FileIdentity& identity) {
  bool good = true;
  for (int i = 0; i < pairCount; ++i) {
    const Pair& pair = pairs[i];
    if (pair.setting == nullptr) {
      if (!NamesTarget(pair, identity)) {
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

void WriteNamedSettings(FlagReadings& flags) {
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
    FileName found = TargetFileName;
    WriteFlag(kFlagSwitches[i]->marker, flags[i].read, flags[i].value, found);
  }
}

}  // namespace vantor

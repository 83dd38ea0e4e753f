#include "script/set_pairs.h"

#include <optional>
#include <string_view>

#include "platform/dos/host_paths.h"
#include "script/escapes.h"
#include "script/text_forms.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "target/access.h"
#include "target/defaults.h"
#include "target/switches.h"
#include "target/write_outcome.h"
#include "platform/stdio/text_output.h"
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
  const std::optional<HostPath> path = UnescapeValue(pair.text);
  return path && SameFileAt(path->CString(), identity);
}

const Pair* PairFor(const Setting& setting) {
  for (int i = 0; i < pairCount; ++i)
    if (pairs[i].setting == &setting) return &pairs[i];
  return nullptr;
}

// A setting whose bytes change: its text forms before and after, and its
// bytes in the file (none for the mark, which is the version's).
struct Change {
  const Setting* setting = nullptr;
  ShortString<80> before, after;
  int32_t at = 0;
  int32_t length = 0;
  uint8_t old[kColourSlots] = {};
  uint8_t now[kColourSlots] = {};
};
Change changes[kSettingCount];
int changeCount = 0;

// The bytes of a setting of the defaults block: the slot of a colour, the
// whole value of the rest; a yes/no byte as it is given.
void TakeBytes(Change& change, bool afterwards) {
  const Setting& setting = *change.setting;
  if (setting.kind == SettingKind::Colour) {
    change.at = FieldPosition(kFieldColours) + setting.index - 1;
    change.length = 1;
    (afterwards ? change.now : change.old)[0] =
        afterwards ? DefaultsRecord.TargetColours[setting.index] : FieldBytesRead(kFieldColours)[setting.index - 1];
    return;
  }
  change.at = FieldPosition(setting.field);
  change.length = FieldLength(setting.field);
  if (afterwards) {
    FieldBytesToWrite(setting.field, change.now, true);
  } else {
    const uint8_t* read = FieldBytesRead(setting.field);
    for (int32_t k = 0; k < change.length; ++k) change.old[k] = read[k];
  }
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

int PlanChanges(FlagReadings& flags) {
  changeCount = 0;
  bool defaultsChange = false;
  for (const Setting& setting : kSettings) {
    const Pair* pair = PairFor(setting);
    if (pair == nullptr || IsReadOnly(setting) || SettingEquals(setting, pair->value, flags)) continue;
    Change& change = changes[changeCount++];
    change = Change{};
    change.setting = &setting;
    change.before = SettingText(setting, flags);
    if (setting.kind == SettingKind::Flag) {
      const FlagRead& read = flags[setting.index].read;
      change.at = read.markerPosition + static_cast<int32_t>(SettingMarker(setting).size());
      change.length = 1;
      change.old[0] = read.flagByte;
    } else {
      TakeBytes(change, false);
      defaultsChange = true;
    }
    ApplySetting(setting, pair->value, flags);
    change.after = SettingText(setting, flags);
    if (setting.kind == SettingKind::Flag) change.now[0] = flags[setting.index].value;
    else TakeBytes(change, true);
  }
  if (!defaultsChange || FieldOffset[kFieldVersion] <= 0) return changeCount;
  ShortString<6> version = DefaultsRecord.TargetVersion;
  if (!VersionToWrite(version)) return changeCount;
  // The version takes its mark: two settings change, in one value.
  const Setting* versionSetting = FindSetting("version");
  const Setting* markedSetting = FindSetting("marked");
  Change& changed = changes[changeCount++];
  changed = Change{};
  changed.setting = versionSetting;
  changed.before = SettingText(*versionSetting, flags);
  TakeBytes(changed, false);
  Change& mark = changes[changeCount++];
  mark = Change{};
  mark.setting = markedSetting;
  mark.before = SettingText(*markedSetting, flags);
  DefaultsRecord.TargetVersion = version;
  changed.after = SettingText(*versionSetting, flags);
  mark.after = SettingText(*markedSetting, flags);
  TakeBytes(changed, true);
  return changeCount;
}

void WriteChanges(DosFile& file) {
  BeginWritePlan(TargetFileName.View());
  for (int i = 0; i < changeCount; ++i) {
    const Change& change = changes[i];
    if (change.length == 0) continue;
    WriteValue(file, change.setting->name, change.at, change.old, change.now, change.length);
  }
}

void PrintChanges() {
  for (const Setting& setting : kSettings)
    for (int i = 0; i < changeCount; ++i) {
      if (changes[i].setting != &setting) continue;
      WriteTextTo(TextStream::Output, setting.name);
      WriteTextTo(TextStream::Output, ": ");
      WriteTextTo(TextStream::Output, changes[i].before.View());
      WriteTextTo(TextStream::Output, " -> ");
      WriteTextTo(TextStream::Output, changes[i].after.View());
      WriteTextTo(TextStream::Output, "\n");
    }
}

}  // namespace vantor

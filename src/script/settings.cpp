/*
 * Maps the name of each setting to its kind and place, and reads, compares and stores values
 * through that table. The kind decides where a value lives: flags in the FlagReadings the caller
 * passes, the rest in the shared DefaultsRecord. Both must be filled from the target before values
 * are compared or read here. Storing changes memory only; the bytes for the file are gathered and
 * written by the code in set_pairs.cpp.
 */
#include "script/settings.h"

#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/target_access.h"
#include "target/defaults.h"
#include "target/values.h"

namespace vantor {

// The order of the rows is the order in which PrintChanges prints. The last number counts from 1
// for colours and from 0 for flags: mono.prompts is slot 13 of TargetColours but byte 12 of the
// colour field, which is why TakeBytes subtracts 1. Flag rows carry 0 as their field merely to
// fill the place.
const Setting kSettings[kSettingCount] = {
    {"version", SettingKind::Version, kFieldVersion, 0},
    {"marked", SettingKind::Marked, kFieldVersion, 0},
    {"sort", SettingKind::Sort, kFieldSort, 0},
    {"mask", SettingKind::Mask, kFieldMask, 0},
    {"archiver", SettingKind::Archiver, kFieldArchiver, 0},
    {"check_snow", SettingKind::YesNo, kFieldSnow, 0},
    {"direct_video", SettingKind::YesNo, kFieldDirectVideo, 0},
    {"confirm_exit", SettingKind::YesNo, kFieldConfirmExit, 0},
    // The colour slots are named after the screen elements of the colour
    // menu's items; slots 2 and 7 are the two that no item offers.
    {"colour.prompts", SettingKind::Colour, kFieldColours, 1},
    {"colour.unused", SettingKind::Colour, kFieldColours, 2},
    {"colour.selected_option", SettingKind::Colour, kFieldColours, 3},
    {"colour.signon_help", SettingKind::Colour, kFieldColours, 4},
    {"colour.border", SettingKind::Colour, kFieldColours, 5},
    {"colour.normal_file", SettingKind::Colour, kFieldColours, 6},
    {"colour.picker_text", SettingKind::Colour, kFieldColours, 7},
    {"colour.current_tagged", SettingKind::Colour, kFieldColours, 8},
    {"colour.menu_options", SettingKind::Colour, kFieldColours, 9},
    {"colour.tagged", SettingKind::Colour, kFieldColours, 10},
    {"colour.current_file", SettingKind::Colour, kFieldColours, 11},
    {"colour.key_letters", SettingKind::Colour, kFieldColours, 12},
    {"mono.prompts", SettingKind::Colour, kFieldColours, 13},
    {"mono.unused", SettingKind::Colour, kFieldColours, 14},
    {"mono.selected_option", SettingKind::Colour, kFieldColours, 15},
    {"mono.signon_help", SettingKind::Colour, kFieldColours, 16},
    {"mono.border", SettingKind::Colour, kFieldColours, 17},
    {"mono.normal_file", SettingKind::Colour, kFieldColours, 18},
    {"mono.picker_text", SettingKind::Colour, kFieldColours, 19},
    {"mono.current_tagged", SettingKind::Colour, kFieldColours, 20},
    {"mono.menu_options", SettingKind::Colour, kFieldColours, 21},
    {"mono.tagged", SettingKind::Colour, kFieldColours, 22},
    {"mono.current_file", SettingKind::Colour, kFieldColours, 23},
    {"mono.key_letters", SettingKind::Colour, kFieldColours, 24},
    {"novice", SettingKind::Flag, 0, 0},
    {"vid", SettingKind::Flag, 0, 1},
    {"inv", SettingKind::Flag, 0, 2},
    {"mse", SettingKind::Flag, 0, 3},
};

namespace {

// The yes/no byte of a defaults value.
uint8_t& YesNoByte(int field) {
  DefaultsRecordType& d = DefaultsRecord;
  // Any field but the first two ends at ConfirmExit, so a further yes/no row in the table needs
  // its own case here. The reference lets SettingNumber read and ApplySetting write the same byte.
  return field == kFieldSnow ? d.CheckSnow : field == kFieldDirectVideo ? d.DirectVideo : d.ConfirmExit;
}

}  // namespace

// The match is exact, case included. The result points into kSettings, and PairFor and
// PrintChanges compare such pointers, so a copied row would not be recognised. Null also comes
// back for "file", which ReadPairs handles by itself.
const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : kSettings)
    if (name == setting.name) return &setting;
  return nullptr;
}

// Pairs for these two are only compared with the target; PlanChanges passes over them and sets the
// version itself when a defaults value changes.
bool IsReadOnly(const Setting& setting) {
  return setting.kind == SettingKind::Version || setting.kind == SettingKind::Marked;
}

bool TargetHolds(const Setting& setting, const FlagReadings& flags) {
  // Flags must be sorted out first, since their field number says nothing about where they are.
  if (setting.kind == SettingKind::Flag) return flags[setting.index].found;
  return FieldOffset[setting.field] > 0;
}

std::string_view SettingMarker(const Setting& setting) {
  if (setting.kind == SettingKind::Flag) return kFlagSwitches[setting.index]->marker;
  return FieldMarkerText(setting.field);
}

// Version and mask are texts and give 0 here; SettingEquals compares them before it would come to
// this.
int32_t SettingNumber(const Setting& setting, const FlagReadings& flags) {
  const DefaultsRecordType& d = DefaultsRecord;
  switch (setting.kind) {
    case SettingKind::Marked: return VersionMarked(d.TargetVersion) ? 1 : 0;
    case SettingKind::Sort: return d.SortChoice;
    case SettingKind::Archiver: return d.ArcUtility;
    case SettingKind::YesNo: return YesNoByte(setting.field);
    case SettingKind::Colour: return d.TargetColours[setting.index];
    case SettingKind::Flag: return flags[setting.index].value;
    default: return 0;
  }
}

bool SettingEquals(const Setting& setting, const SettingValue& value, const FlagReadings& flags) {
  const DefaultsRecordType& d = DefaultsRecord;
  switch (setting.kind) {
    case SettingKind::Version: return d.TargetVersion.View() == value.text.View();
    case SettingKind::Mask: return d.FileMask.View() == value.text.View();
    // Bytes count by their number, not their meaning: a yes/no byte of 2 differs from a given 1
    // and is a change.
    default: return SettingNumber(setting, flags) == value.number;
  }
}

// Overwrites the value in place, so PlanChanges takes the old text and bytes before calling this
// and the new ones after.
void ApplySetting(const Setting& setting, const SettingValue& value, FlagReadings& flags) {
  DefaultsRecordType& d = DefaultsRecord;
  // Keeps the low eight bits, so 300 would become 44: the number has to be in range already. The
  // sort choice is wider and is taken from value.number instead.
  const auto byte = static_cast<uint8_t>(value.number);
  switch (setting.kind) {
    case SettingKind::Version:
    case SettingKind::Marked: break;  // never written from a pair
    case SettingKind::Sort: d.SortChoice = static_cast<int16_t>(value.number); break;
    case SettingKind::Mask: d.FileMask.Assign(value.text.View()); break;  // the places after it kept
    case SettingKind::Archiver: d.ArcUtility = byte; break;
    case SettingKind::YesNo: YesNoByte(setting.field) = byte; break;
    case SettingKind::Colour: d.TargetColours[setting.index] = byte; break;
    case SettingKind::Flag: flags[setting.index].value = byte; break;
  }
}

}  // namespace vantor

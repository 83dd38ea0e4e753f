// The settings of a target as a script names them: the values of the
// defaults block, the version and its mark, and the four flags, each with a
// stable name, which --show prints and --set reads back, and its place in
// the DefaultsRecord or the flag readings.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/short_string.h"
#include "target/flags.h"

namespace vantor {

enum class SettingKind : uint8_t { Version, Marked, Sort, Mask, Archiver, YesNo, Colour, Flag };

struct Setting {
  const char* name;
  SettingKind kind;
  int field;  // the DefaultsField that holds it; 0 for a flag
  int index;  // a colour's slot (1..24), a flag's number (0..3); else 0
};

// Version and mark, the defaults block in block order, the colour-adapter
// colours, the monochrome colours and the flags: the order --show prints.
inline constexpr int kSettingCount = 36;
extern const Setting kSettings[kSettingCount];

// The setting of that name, exactly as printed; null when there is none.
const Setting* FindSetting(std::string_view name);

// The version and its mark are facts of the target: a pair that names them
// is compared with the target, never written (the write gives the mark).
bool IsReadOnly(const Setting& setting);

// The flags as ReadFlagsFrom read them. The other settings live in the
// DefaultsRecord, with FieldOffset saying which the target holds, as
// ReadDefaults left them.
using FlagReadings = FlagReading[kFlagCount];

// The target holds the setting: its marker was found.
bool TargetHolds(const Setting& setting, const FlagReadings& flags);
// The marker the setting is found by ("SORT=", "NOVICE=", ...).
std::string_view SettingMarker(const Setting& setting);

// A value of a setting, as read from its text form (text_forms.h).
struct SettingValue {
  int32_t number = 0;    // every kind but the texts: the number to store
  ShortString<12> text;  // a mask; a version
};

// The number the setting holds now, in the form a SettingValue gives it
// (the mark: 1 or 0); 0 for the texts.
int32_t SettingNumber(const Setting& setting, const FlagReadings& flags);

// The target's value of the setting is `value`.
bool SettingEquals(const Setting& setting, const SettingValue& value, const FlagReadings& flags);

// Puts the value into the DefaultsRecord or into the flag readings.
void ApplySetting(const Setting& setting, const SettingValue& value, FlagReadings& flags);

}  // namespace vantor

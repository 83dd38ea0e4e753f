// The settings of a target as a script names them: the values of the
// defaults block, the version and its mark, and the four flags, each with a
// stable name and a text form, which --show prints and --set reads back.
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

// The flags as ReadFlags read them. The other settings live in the
// DefaultsRecord, with FieldOffset saying which the target holds, as
// ReadDefaults left them.
using FlagReadings = FlagReading[kFlagCount];

// The target holds the setting: its marker was found.
bool TargetHolds(const Setting& setting, const FlagReadings& flags);
// The marker the setting is found by ("SORT=", "NOVICE=", ...).
std::string_view SettingMarker(const Setting& setting);

// The text form of the setting's value. A value outside the known ones is
// its number (decimal; a colour is always two hexadecimal digits).
ShortString<80> SettingText(const Setting& setting, const FlagReadings& flags);

// A value read from its text form.
struct SettingValue {
  int32_t number = 0;    // every kind but the texts: the number to store
  ShortString<12> text;  // a mask; a version
};

// Reads `text` (bytes: the escapes undone) as a value of the setting: the
// forms SettingText gives, letters in any case, and numbers in the range
// the value is stored in. False when it is none; `reason` then says what
// the setting takes.
bool ParseSetting(const Setting& setting, std::string_view text, SettingValue& value,
                  std::string_view& reason);

// The target's value of the setting is `value`.
bool SettingEquals(const Setting& setting, const SettingValue& value, const FlagReadings& flags);

// Puts the value into the DefaultsRecord or into the flag readings.
void ApplySetting(const Setting& setting, const SettingValue& value, FlagReadings& flags);

// The text form of bytes: " " to "~" stand for themselves, except "\",
// which is "\\"; every other byte is "\x" and two hexadecimal digits.
// EscapeByte puts the form of one byte into `out` and gives its length.
int EscapeByte(uint8_t byte, char (&out)[4]);
template <int N>
void AppendEscaped(ShortString<N>& out, std::string_view bytes) {
  for (char c : bytes) {
    char form[4];
    out.Append(std::string_view(form, static_cast<size_t>(EscapeByte(static_cast<uint8_t>(c), form))));
  }
}
// Undoes the text form into `capacity` bytes; `length` is how many. False
// for a "\" that "\" or "x" and two hexadecimal digits (either case) do not
// follow, and for bytes that do not fit.
bool Unescape(std::string_view text, char* bytes, int capacity, int& length);

}  // namespace vantor

// The text forms of the settings' values: what --show prints and what --set
// reads back.
#pragma once

#include <string_view>

#include "platform/pc/short_string.h"
#include "script/settings.h"

namespace vantor {

// The text form of the setting's value. A value outside the known ones is
// its number (decimal; a colour is always two hexadecimal digits).
ShortString<80> SettingText(const Setting& setting, const FlagReadings& flags);

// Reads `text` (bytes: the escapes undone) as a value of the setting: the
// forms SettingText gives, letters in any case, and numbers in the range
// the value is stored in. False when it is none; `reason` then says what
// the setting takes.
bool ParseSetting(const Setting& setting, std::string_view text, SettingValue& value,
                  std::string_view& reason);

}  // namespace vantor

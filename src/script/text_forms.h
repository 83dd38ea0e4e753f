// The text forms of the settings' values: what --show prints and what --set
// reads back.
#pragma once

#include <string_view>

#include "platform/pc/short_string.h"
#include "script/settings.h"

namespace vantor {

// How --show gives a colour: two hexadecimal digits, or in words ("yellow
// on blue", --names).
enum class ColourForm : uint8_t { Hex, Names };

// The text form of the setting's value. A value outside the known ones is
// its number (decimal; a colour is always two hexadecimal digits, or its
// names).
ShortString<80> SettingText(const Setting& setting, const FlagReadings& flags,
                            ColourForm colours = ColourForm::Hex);

// Reads `text` (bytes: the escapes undone) as a value of the setting: the
// forms SettingText gives (a colour in either form), letters in any case,
// and numbers in the range the value is stored in. False when it is none; `reason` then says what
// the setting takes.
bool ParseSetting(const Setting& setting, std::string_view text, SettingValue& value,
                  std::string_view& reason);

// The words a value of the setting is named by, as SettingText gives them
// (the sort choices, the archive utilities, yes and no, a flag's two
// words): up to kMaxValueWords of them into `words`; how many. None for
// the texts and the colours.
inline constexpr int kMaxValueWords = 8;
int ValueWords(const Setting& setting, std::string_view (&words)[kMaxValueWords]);

}  // namespace vantor

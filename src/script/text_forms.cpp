/*
 * Converts setting values to the text a listing shows and reads such text back, both directions
 * choosing by the setting's kind. SettingText takes the number from SettingNumber, or a text
 * straight from the DefaultsRecord, and falls back to a decimal where no word fits. ParseSetting
 * hands the text to the reader for its kind, which tries words first and then, where the kind
 * allows it, a number, and fills only the caller's SettingValue. Printing, reading and ValueWords
 * share kFlagWords, so a changed word changes in all three.
 */
#include "script/text_forms.h"

#include "platform/pc/ascii.h"
#include "script/colour_names.h"
#include "script/escapes.h"
#include "state/defaults_record.h"
#include "target/values.h"

namespace vantor {

namespace {

// What each flag's byte means: the word for a byte other than 0 (and the
// other spellings taken for it), and the word for 0.
struct FlagWords {
  const char* set;
  const char* setAliases[2];
  const char* clear;
};
// Indexed by a flag setting's index, so the rows must stay in the flags' order. A null alias is an
// unused place that ReadFlag skips.
constexpr FlagWords kFlagWords[kFlagCount] = {
    {"novice", {nullptr, nullptr}, "intermediate"},
    {"EGA/VGA", {"EGA", "VGA"}, "CGA"},
    {"descending", {nullptr, nullptr}, "ascending"},
    {"recognize", {"recognise", nullptr}, "ignore"},
};

// A decimal number from min to max: digits, with a "-" in front where min
// is negative.
bool ParseDecimal(std::string_view text, int32_t min, int32_t max, int32_t& number) {
  bool negative = false;
  if (!text.empty() && text.front() == '-' && min < 0) {
    negative = true;
    text.remove_prefix(1);
  }
  // The sign is gone by now, so up to six digits are taken with or without it; 999999 fits an
  // int32_t, so the sum cannot overflow. Leading zeros count: 0000007 is refused, and so is a lone
  // "-".
  if (text.empty() || text.size() > 6) return false;
  int32_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  number = negative ? -magnitude : magnitude;
  // The number is stored even when it is out of range, so callers must go by the result: 256 for a
  // byte gives false.
  return number >= min && number <= max;
}

ShortString<80> Decimal(int32_t number) {
  char digits[12];
  int at = sizeof digits;
  const bool negative = number < 0;
  // Negating as unsigned keeps the lowest int32_t in range, whose magnitude 2147483648 does not
  // fit the signed type. Its text, -2147483648, takes 11 of the 12 places.
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  // Digits are laid down from the end, and the test comes after the step so that 0 still gets its
  // one digit.
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--at] = '-';
  return ShortString<80>(std::string_view(digits + at, static_cast<size_t>(static_cast<int>(sizeof digits) - at)));
}

// Yes/no words: 1 or 0, -1 for anything else.
int YesNoWord(std::string_view text) {
  if (SameIgnoringAsciiCase(text, "yes")) return 1;
  if (SameIgnoringAsciiCase(text, "no")) return 0;
  return -1;
}

}  // namespace

ShortString<80> SettingText(const Setting& setting, const FlagReadings& flags, ColourForm colours) {
  const DefaultsRecordType& d = DefaultsRecord;
  ShortString<80> text;
  const int32_t number = SettingNumber(setting, flags);
  switch (setting.kind) {
    case SettingKind::Version:
      AppendEscaped(text, d.TargetVersion.View());
      return text;
    case SettingKind::Mask:
      AppendEscaped(text, d.FileMask.View());
      return text;
    case SettingKind::Marked:
      return ShortString<80>(number != 0 ? "yes" : "no");
    case SettingKind::Sort:
      return number >= 0 && number <= kLastSortChoice ? ShortString<80>(SortChoiceName(static_cast<int16_t>(number)))
                                                     : Decimal(number);
    case SettingKind::Archiver: {
      const std::string_view name = ArcUtilityName(static_cast<uint8_t>(number));
      return name.empty() ? Decimal(number) : ShortString<80>(name);
    }
    case SettingKind::YesNo:
      // Only 0 and 1 become words. Another byte, say 255, prints as 255, because "yes" would be
      // read back as 1 and lose it.
      return number == 0 ? ShortString<80>("no") : number == 1 ? ShortString<80>("yes") : Decimal(number);
    case SettingKind::Colour: {
      if (colours == ColourForm::Names) return ColourNamesOf(static_cast<uint8_t>(number));
      const char digits[] = "0123456789ABCDEF";
      // The shift binds before the mask: 0x1F gives 1 and 15, so "1F". No null ends the two
      // characters, which is why the length is passed below.
      const char form[2] = {digits[number >> 4 & 15], digits[number & 15]};
      return ShortString<80>(std::string_view(form, 2));
    }
    case SettingKind::Flag: {
      const FlagWords& words = kFlagWords[setting.index];
      return number == 0 ? ShortString<80>(words.clear) : number == 1 ? ShortString<80>(words.set) : Decimal(number);
    }
  }
  return text;
}

namespace {

// What a setting takes, for the message that refuses a value.
std::string_view WhatSettingTakes(const Setting& setting) {
  // Repeats the words of kFlagWords by hand, row for row, so a word changed there has to be
  // changed here too.
  static constexpr const char* kFlagReasons[kFlagCount] = {
      "novice, intermediate, yes, no or a number from 0 to 255",
      "EGA/VGA, CGA, yes, no or a number from 0 to 255",
      "descending, ascending, yes, no or a number from 0 to 255",
      "recognize, ignore, yes, no or a number from 0 to 255",
  };
  switch (setting.kind) {
    case SettingKind::Version: return "a version of at most 6 characters";
    case SettingKind::Mask: return "a file mask of at most 12 characters";
    case SettingKind::Marked: return "yes or no";
    case SettingKind::YesNo: return "yes, no or a number from 0 to 255";
    case SettingKind::Sort:
      return "Unsorted, by Name, by Extension, by Size, by Date or a number from -32768 to 32767";
    case SettingKind::Archiver: return "ARCx, PKARC, PKPAK, PAK or a number from 0 to 255";
    case SettingKind::Colour:
      return "an attribute: one or two hexadecimal digits (00 to FF), or colour names such as "
             "yellow on blue or blink white on red";
    case SettingKind::Flag: return kFlagReasons[setting.index];
  }
  return "";
}

// A text of at most `capacity` bytes, taken as it is.
bool ReadText(std::string_view text, size_t capacity, SettingValue& value) {
  // Too long a text is refused, not cut; an empty one passes.
  if (text.size() > capacity) return false;
  value.text = text;
  return true;
}

// yes or no, and where `numbers` is set a byte's number too.
bool ReadYesNo(std::string_view text, bool numbers, int32_t& number) {
  // Without `numbers`, the -1 for an unknown word stays in number, and only the false result marks
  // it as no value.
  number = YesNoWord(text);
  return number >= 0 || (numbers && ParseDecimal(text, 0, 255, number));
}

// A sort choice's name, or the number of any 16-bit choice.
bool ReadSortChoice(std::string_view text, int32_t& number) {
  for (int16_t choice = 0; choice <= kLastSortChoice; ++choice)
    if (SameIgnoringAsciiCase(text, SortChoiceName(choice))) {
      number = choice;
      return true;
    }
  // The range is that of the int16_t SortChoice, so a choice without a name, printed as its
  // number, can be read back.
  return ParseDecimal(text, -32768, 32767, number);
}

// An archive utility's short name, or the number of any byte.
bool ReadArcUtility(std::string_view text, int32_t& number) {
  for (const ArcUtilityNames& utility : kArcUtilities)
    if (SameIgnoringAsciiCase(text, utility.name)) {
      number = utility.code;
      return true;
    }
  return ParseDecimal(text, 0, 255, number);
}

// An attribute: one or two hexadecimal digits, or its colours' names.
bool ReadAttribute(std::string_view text, int32_t& number) {
  // Digits are hexadecimal here, unlike the decimal numbers of the other kinds: 10 means 16, 1F is
  // 1 * 16 + 15 = 31, and a single 7 is the same as 07.
  if (ReadColourNames(text, number)) return true;
  if (text.empty() || text.size() > 2) return false;
  number = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    number = number * 16 + digit;
  }
  return true;
}

// A flag's two words (and the other spellings of its first), yes or no, or
// the number of any byte.
bool ReadFlag(int flag, std::string_view text, int32_t& number) {
  const FlagWords& words = kFlagWords[flag];
  bool set = SameIgnoringAsciiCase(text, words.set);
  for (const char* alias : words.setAliases)
    if (alias != nullptr && SameIgnoringAsciiCase(text, alias)) set = true;
  // An alias counts as the first word, so EGA gives 1 just as EGA/VGA does, and CGA gives 0. Other
  // texts go on to yes, no or a byte's number, where 2 stays 2.
  if (set || SameIgnoringAsciiCase(text, words.clear)) {
    number = set ? 1 : 0;
    return true;
  }
  return ReadYesNo(text, true, number);
}

}  // namespace

// Words are stored without a check against the array's size, so a longer list of choices or
// utilities may need a larger kMaxValueWords. Places from the returned count on are left
// untouched.
int ValueWords(const Setting& setting, std::string_view (&words)[kMaxValueWords]) {
  int count = 0;
  switch (setting.kind) {
    case SettingKind::Sort:
      for (int16_t choice = 0; choice <= kLastSortChoice; ++choice) words[count++] = SortChoiceName(choice);
      break;
    case SettingKind::Archiver:
      for (const ArcUtilityNames& utility : kArcUtilities) words[count++] = utility.name;
      break;
    case SettingKind::Marked:
    case SettingKind::YesNo:
      words[count++] = "yes";
      words[count++] = "no";
      break;
    case SettingKind::Flag:
      words[count++] = kFlagWords[setting.index].set;
      words[count++] = kFlagWords[setting.index].clear;
      break;
    default: break;
  }
  return count;
}

bool ParseSetting(const Setting& setting, std::string_view text, SettingValue& value,
                  std::string_view& reason) {
  // Cleared first, so a text kind leaves number at 0 and a number kind leaves text empty. After a
  // refusal number may hold a partial or out-of-range value, and reason is set even on success, so
  // the result has to be checked first.
  value = SettingValue{};
  reason = WhatSettingTakes(setting);
  switch (setting.kind) {
    // The limits come from the record's own fields, 6 bytes here and 12 for the mask; the wording
    // in WhatSettingTakes states them separately.
    case SettingKind::Version: return ReadText(text, decltype(DefaultsRecordType::TargetVersion)::kCapacity, value);
    case SettingKind::Mask: return ReadText(text, decltype(DefaultsRecordType::FileMask)::kCapacity, value);
    // The mark takes the words alone: 1 is refused here, though YesNo accepts it.
    case SettingKind::Marked: return ReadYesNo(text, false, value.number);
    case SettingKind::YesNo: return ReadYesNo(text, true, value.number);
    case SettingKind::Sort: return ReadSortChoice(text, value.number);
    case SettingKind::Archiver: return ReadArcUtility(text, value.number);
    case SettingKind::Colour: return ReadAttribute(text, value.number);
    case SettingKind::Flag: return ReadFlag(setting.index, text, value.number);
  }
  return false;
}

}  // namespace vantor

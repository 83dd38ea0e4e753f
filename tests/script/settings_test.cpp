// The settings a script names: every text form a value is read from, its
// bounds and the forms refused, what each is stored as, and the text form
// it is shown in again.
#include <gtest/gtest.h>

#include <string>

#include "script/escapes.h"
#include "script/settings.h"
#include "script/text_forms.h"
#include "run_harness.h"
#include "state/defaults_record.h"
#include "state/layout.h"

namespace vantor {
namespace {

// One row of the table below: the text given to the named setting and what must come of it. A row
// that is refused carries 0 as its number, which is not looked at. A row whose text is read in
// another spelling than it is shown must fill the last field: "BY SIZE" is stored as 3 and shown
// as "by Size".
struct ValueCase {
  const char* name;
  std::string text;
  bool taken;
  int32_t stored;     // the number stored (not for the texts)
  std::string shown;  // the text form read back; "" = the text as given
};

// Each row goes the whole way: the text is parsed to a value, the value applied, compared with
// what is now set, and turned back into text. Forms that are read but shown otherwise are covered
// with the plain ones.
TEST(Settings, ValuesReadStoredAndShown) {
  // The rows stand on both sides of each bound: sort takes a signed 16-bit number (32767 but not
  // 32768), the archiver a byte (255 but not 256). A number with a name is shown by it, so sort 4
  // becomes "by Date", while 7 has none and stays "7". A colour is a byte: the low four bits are
  // the text, the next three the background, the top one blinking. "blink white on red" is 0x80 +
  // 4 * 16 + 15 = 0xCF; with no background named it is 0, so "lightblue" is 0x09.
  const ValueCase cases[] = {
      {"sort", "by Name", true, 1, ""},
      {"sort", "BY SIZE", true, 3, "by Size"},
      {"sort", "unsorted", true, 0, "Unsorted"},
      {"sort", "4", true, 4, "by Date"},
      {"sort", "7", true, 7, ""},
      {"sort", "-1", true, -1, ""},
      {"sort", "-32768", true, -32768, ""},
      {"sort", "32767", true, 32767, ""},
      {"sort", "32768", false, 0, ""},
      {"sort", "-32769", false, 0, ""},
      {"sort", " by Name", false, 0, ""},
      {"sort", "by", false, 0, ""},
      {"sort", "", false, 0, ""},
      {"sort", "+1", false, 0, ""},
      {"archiver", "PKARC", true, 1, ""},
      {"archiver", "pak", true, 4, "PAK"},
      {"archiver", "ARCx", true, 0, ""},
      {"archiver", "3", true, 3, ""},
      {"archiver", "2", true, 2, "PKPAK"},
      {"archiver", "255", true, 255, ""},
      {"archiver", "256", false, 0, ""},
      {"archiver", "-1", false, 0, ""},
      {"archiver", "ARC", false, 0, ""},
      {"check_snow", "yes", true, 1, ""},
      {"direct_video", "NO", true, 0, "no"},
      {"confirm_exit", "2", true, 2, ""},
      {"confirm_exit", "0", true, 0, "no"},
      {"check_snow", "256", false, 0, ""},
      {"check_snow", "true", false, 0, ""},
      {"colour.prompts", "0E", true, 0x0E, ""},
      {"colour.prompts", "e", true, 0x0E, "0E"},
      {"mono.key_letters", "ff", true, 0xFF, "FF"},
      {"colour.picker_text", "00", true, 0, ""},
      {"colour.prompts", "100", false, 0, ""},
      {"colour.prompts", "0x1", false, 0, ""},
      {"colour.prompts", "G0", false, 0, ""},
      {"colour.prompts", "", false, 0, ""},
      // Colours by name, shown in hexadecimal (--names shows the names).
      {"colour.prompts", "yellow on blue", true, 0x1E, "1E"},
      {"colour.prompts", "blink white on red", true, 0xCF, "CF"},
      {"colour.prompts", "  Light Grey   on  BLACK ", true, 0x07, "07"},
      {"colour.prompts", "lightblue", true, 0x09, "09"},
      {"colour.prompts", "bright red on green", true, 0x2C, "2C"},
      {"colour.prompts", "dark-gray on cyan", true, 0x38, "38"},
      {"colour.prompts", "bright black on light gray", true, 0x78, "78"},
      {"colour.prompts", "Blinking yellow", true, 0x8E, "8E"},
      {"colour.prompts", "yellow on light blue", false, 0, ""},  // a background has three bits
      {"colour.prompts", "purple", false, 0, ""},
      {"colour.prompts", "grey", false, 0, ""},  // light or dark: not said
      {"colour.prompts", "on blue", false, 0, ""},
      {"colour.prompts", "blink", false, 0, ""},
      {"colour.prompts", "yellow on", false, 0, ""},
      {"colour.prompts", "yellow blue", false, 0, ""},
      {"colour.prompts", "yellow on blue on red", false, 0, ""},
      {"colour.prompts", "yellowonblue", false, 0, ""},
      {"novice", "novice", true, 1, ""},
      {"novice", "Intermediate", true, 0, "intermediate"},
      {"novice", "no", true, 0, "intermediate"},
      {"novice", "YES", true, 1, "novice"},
      {"novice", "2", true, 2, ""},
      {"novice", "256", false, 0, ""},
      {"novice", "expert", false, 0, ""},
      {"vid", "cga", true, 0, "CGA"},
      {"vid", "VGA", true, 1, "EGA/VGA"},
      {"vid", "ega/vga", true, 1, "EGA/VGA"},
      {"inv", "descending", true, 1, ""},
      {"inv", "ascending", true, 0, ""},
      {"mse", "recognise", true, 1, "recognize"},
      {"mse", "ignore", true, 0, ""},
      {"marked", "yes", true, 1, ""},
      {"marked", "no", true, 0, ""},
      {"marked", "1", false, 0, ""},
  };
  for (const ValueCase& c : cases) {
    // Many rows share the same checks, so a failure has to say which row it came from.
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    testing::FreshConsole("");
    const Setting* setting = FindSetting(c.name);
    // An assertion and not an expectation, since the pointer is followed just below; a failure
    // here ends the test with the rows still to come.
    ASSERT_NE(setting, nullptr);
    SettingValue value;
    std::string_view reason;
    ASSERT_EQ(ParseSetting(*setting, c.text, value, reason), c.taken);
    if (!c.taken) {
      // A refusal must come with its reason; the value is not looked at after one.
      EXPECT_FALSE(reason.empty());
      continue;
    }
    EXPECT_EQ(value.number, c.stored);
    if (setting->kind == SettingKind::Marked) continue;  // never applied: read-only
    // The same object goes to the apply, the comparison and the text, so a setting that keeps its
    // value there is read back from where it was put.
    FlagReadings flags = {};
    ApplySetting(*setting, value, flags);
    EXPECT_TRUE(SettingEquals(*setting, value, flags));
    // With no colour form asked for, a colour comes back as two hexadecimal digits, even when it
    // was given in words.
    EXPECT_EQ(SettingText(*setting, flags).View(), c.shown.empty() ? c.text : c.shown);
  }
}

TEST(Settings, TextsAndTheirEscapes) {
  struct Case {
    std::string form;
    bool taken;
    std::string bytes;
  };
  // The forms are C++ literals, so each backslash is doubled: the third row is a, two backslashes
  // and b, and gives three bytes. An escape in hexadecimal needs exactly two digits, so in the
  // fifth the x after C7 is a byte of its own.
  const Case cases[] = {
      {"*.TXT", true, "*.TXT"},
      {"", true, ""},
      {"a\\\\b", true, "a\\b"},
      {"\\x41\\x0a", true, "A\n"},
      {"\\xC7x", true, "\xC7x"},
      {"\\x4", false, ""},
      {"\\xG1", false, ""},
      {"\\y", false, ""},
      {"ends\\", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Larger than any result in the table, so a refused row is refused for its form and not for
    // lack of room.
    char bytes[16];
    // Starts at a value no success may leave: the empty text must set it to 0, or the string built
    // below would be given an impossible length.
    int length = -1;
    ASSERT_EQ(Unescape(c.form, bytes, sizeof bytes, length), c.taken);
    if (c.taken) {
      EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), c.bytes);
    }
  }
  char small[2];
  int length = 0;
  EXPECT_FALSE(Unescape("abc", small, sizeof small, length));  // no room for the third

  // Every byte comes back from its form; only " " to "~" stand as they are.
  for (int byte = 0; byte < 256; ++byte) {
    // Room for the longest form, a backslash, x and two digits. The length is returned, and the
    // view below is made from it.
    char form[4];
    const int size = EscapeByte(static_cast<uint8_t>(byte), form);
    // The backslash is the one printable byte that cannot stand for itself, as it opens every
    // escape.
    EXPECT_EQ(size == 1, byte >= ' ' && byte <= '~' && byte != '\\') << byte;
    // One byte of room is enough, and a form that gave back two would be refused.
    char back[1];
    ASSERT_TRUE(Unescape(std::string_view(form, static_cast<size_t>(size)), back, 1, length)) << byte;
    EXPECT_EQ(static_cast<uint8_t>(back[0]), byte);
  }

  // A mask is at most 12 bytes, a version 6; both are shown in this form.
  testing::FreshConsole("");
  const Setting& mask = *FindSetting("mask");
  const Setting& version = *FindSetting("version");
  SettingValue value;
  std::string_view reason;
  // Thirteen characters, one more than a mask holds.
  EXPECT_FALSE(ParseSetting(mask, "1234567890123", value, reason));
  // The literal is split after \x01 because the compiler would take the A that follows as a
  // further hexadecimal digit. The five bytes go in raw: ParseSetting does not undo escapes, so
  // the lone backslash is a byte of the mask and is shown doubled.
  ASSERT_TRUE(ParseSetting(mask, std::string("\x01" "A\\=\x7F", 5), value, reason));
  FlagReadings flags = {};
  ApplySetting(mask, value, flags);
  EXPECT_EQ(SettingText(mask, flags).View(), "\\x01A\\\\=\\x7F");
  // Seven characters, one more than a version holds.
  EXPECT_FALSE(ParseSetting(version, "3.1Habc", value, reason));
}

// Every attribute has a form in words that reads back as the same byte.
TEST(Settings, ColoursInWordsBothWays) {
  testing::FreshConsole("");
  const Setting& prompts = *FindSetting("colour.prompts");
  FlagReadings flags = {};
  for (int attribute = 0; attribute < 256; ++attribute) {
    // Written straight into the record, past ParseSetting and ApplySetting, so that the words are
    // made from the byte alone. The test relies on colour.prompts being slot 1.
    DefaultsRecord.TargetColours[1] = static_cast<uint8_t>(attribute);
    const ShortString<80> words = SettingText(prompts, flags, ColourForm::Names);
    SettingValue value;
    std::string_view reason;
    // Only parsed and not applied: the number is compared with the byte the words were made from.
    ASSERT_TRUE(ParseSetting(prompts, words.View(), value, reason)) << words.View();
    EXPECT_EQ(value.number, attribute) << words.View();
  }
  DefaultsRecord.TargetColours[1] = 0x1E;
  EXPECT_EQ(SettingText(prompts, flags, ColourForm::Names).View(), "yellow on blue");
  DefaultsRecord.TargetColours[1] = 0xF8;
  // 0xF8 is the blink bit 0x80, background 7 (light grey) and text 8 (dark grey).
  EXPECT_EQ(SettingText(prompts, flags, ColourForm::Names).View(), "blink dark grey on light grey");
  // Nothing here sets the sort, so this is its value in the fresh state.
  EXPECT_EQ(SettingText(*FindSetting("sort"), flags, ColourForm::Names).View(), "by Name");  // colours only
}

TEST(Settings, NamesAreTheirOwn) {
  // Compared by address, so the loop must take references, not copies. Two settings with one name
  // would fail for at least one of them, as a search by name can give only one.
  for (const Setting& setting : kSettings) EXPECT_EQ(FindSetting(setting.name), &setting) << setting.name;
  EXPECT_EQ(FindSetting("SORT"), nullptr);  // names are taken exactly
  EXPECT_EQ(FindSetting("file"), nullptr);  // the driver's: the target, not a value in it
  // Each colour slot has its name, once.
  bool slotNamed[kColourSlots + 1] = {};
  for (const Setting& setting : kSettings)
    if (setting.kind == SettingKind::Colour) {
      // Slots count from 1, hence the one extra element. This check finds a slot named twice, the
      // loop below one not named at all.
      EXPECT_FALSE(slotNamed[setting.index]) << setting.name;
      slotNamed[setting.index] = true;
    }
  for (int slot = 1; slot <= kColourSlots; ++slot) EXPECT_TRUE(slotNamed[slot]) << slot;
}

}  // namespace
}  // namespace vantor

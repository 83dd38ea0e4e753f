// The line editor's key table and the yes/no prompt, driven by key bytes.
#include <gtest/gtest.h>

#include <string>

#include "console/helpers.h"
#include "console/line_editor.h"
#include "state/colours.h"
#include "platform/pc/console.h"
#include "run_harness.h"

namespace vantor {
namespace {

using testing::FreshConsole;
using testing::RowBytes;

// The bytes of an extended key: a zero, then its scan code, so Ext('M') is Right and Ext('G') is
// Home. The zero is built by count because a literal "\0" would convert to an empty string.
std::string Ext(char scan) { return std::string(1, '\0') + scan; }

// One row of the table: the text the edit starts from, the key bytes fed to it and what must be
// left afterwards.
struct EditCase {
  const char* name;
  std::string entry;
  int maxLength;
  std::string keys;
  std::string text;     // the text after the edit
  int lastKey;          // 13 for Enter
  std::string field;    // the field's cells afterwards (maxLength wide)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in EditCase's namespace;
// without it a failing case would not be printed by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditLineTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineTable, KeysGiveTextAndField) {
  const EditCase& c = GetParam();
  FreshConsole(c.keys);
  // Has to come before the edit, since the field's attribute is checked against ColourRole[1].
  ApplyColourRoles();
  ShortString<255> text(c.entry);
  uint8_t last = 0;
  // CatchEnd gives -1 when the edit returns by itself. Had the keys run out first, the run would
  // have ended with 255, and the checks below would mean nothing.
  int end = testing::CatchEnd(
      [&] { EditLine(text, static_cast<int16_t>(c.maxLength), 10, 3, KeySet{13}, last); });
  ASSERT_EQ(end, -1) << c.name << ": the edit did not end on its keys";
  EXPECT_EQ(text.View(), c.text) << c.name;
  EXPECT_EQ(last, c.lastKey) << c.name;
  // A field of 12 covers columns 10 to 21. Its unused cells are blanks again, not the underscores
  // shown while editing.
  EXPECT_EQ(RowBytes(3, 10, 10 + c.maxLength - 1), c.field) << c.name;
  EXPECT_EQ(CellAttribute(10, 3), ColourRole[1]) << c.name;
  EXPECT_FALSE(CursorVisible()) << c.name;
}

const std::string kBlanks9(9, ' ');
// A printable key replaces the entry text only when it comes first; after a move it inserts, so
// "xyz", Right, "q" gives "xqyz". Inserting into a full field pushes out the last character, but
// typing at its very end changes nothing. Only Enter is a terminator here, which is why Esc is
// passed over in both its forms.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTable,
    ::testing::Values(
        EditCase{"three letters", "", 12, "abc\r", "abc", 13, "abc" + kBlanks9},
        EditCase{"first printable key replaces", "xyz", 12, "q\r", "q", 13, "q" + std::string(11, ' ')},
        EditCase{"Right first keeps the text", "xyz", 12, Ext('M') + "q\r", "xqyz", 13,
                 "xqyz" + std::string(8, ' ')},
        EditCase{"full field drops the last character", "abcdefghijkl", 12,
                 Ext('M') + Ext('M') + Ext('M') + "Z\r", "abcZdefghijk", 13, "abcZdefghijk"},
        EditCase{"typing at the maximum is ignored", "abcdefghijkl", 12, Ext('O') + "Z\r",
                 "abcdefghijkl", 13, "abcdefghijkl"},
        EditCase{"backspace deletes in front", "", 12, "abc\b\r", "ab", 13, "ab" + std::string(10, ' ')},
        EditCase{"backspace at 0 does nothing", "ab", 12, std::string("\b") + "\r", "ab", 13,
                 "ab" + std::string(10, ' ')},
        EditCase{"Del under the cursor", "", 12, "abc" + Ext('G') + Ext('S') + "\r", "bc", 13,
                 "bc" + std::string(10, ' ')},
        EditCase{"Del at the end does nothing", "", 12, "abc" + Ext('S') + "\r", "abc", 13,
                 "abc" + kBlanks9},
        EditCase{"Home then insert", "", 12, "bc" + Ext('G') + "a\r", "abc", 13, "abc" + kBlanks9},
        EditCase{"Left and End", "", 12, "ac" + Ext('K') + "b" + Ext('O') + "d\r", "abcd", 13,
                 "abcd" + std::string(8, ' ')},
        EditCase{"F4 empties", "", 12, "abc" + Ext('>') + "\r", "", 13, std::string(12, ' ')},
        EditCase{"Up Down F1 F10 Esc do not end the edit", "", 12,
                 "ab" + Ext('H') + Ext('P') + Ext(';') + Ext('D') + "\x1b" + Ext('\x1b') + "\r", "ab",
                 13, "ab" + std::string(10, ' ')},
        EditCase{"a lone 0 restores the entry text and ends", "old", 12,
                 "xy" + std::string(1, '\0'), "old", 13, "old" + kBlanks9},
        EditCase{"other characters are ignored", "", 12, "a\x01\tb\r", "ab", 13,
                 "ab" + std::string(10, ' ')}),
    [](const ::testing::TestParamInfo<EditCase>& p) {
      std::string n = p.param.name;
      // GoogleTest takes only letters, digits and underscores in these names, and they must be
      // unique: two names that differ just in punctuation would clash. The cast is needed because
      // isalnum is undefined for negative values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(EditLine, ShowsUnderscoresWhileEditing) {
  FreshConsole("ab");  // no Enter: the keys run out while editing
  ApplyColourRoles();
  ShortString<255> text;
  uint8_t last = 0;
  EXPECT_EQ(testing::CatchEnd([&] { EditLine(text, 12, 36, 2, KeySet{13}, last); }), 255);
  // The break report stands at the cursor, right after the text.
  EXPECT_EQ(RowBytes(2, 36, 47), "ab^C" + std::string(8, '_'));
}

TEST(EditLine, TranslatedKeysEndWhenTheyAreTerminators) {
  // An extended key with scan code 27 counts as Esc and ends the edit because 27 is in the set;
  // the table above ignores the same key.
  FreshConsole("ab" + Ext('\x1b'));
  ApplyColourRoles();
  ShortString<255> text;
  uint8_t last = 0;
  EditLine(text, 12, 1, 1, KeySet{13, 27}, last);
  EXPECT_EQ(last, 27);
  EXPECT_EQ(text.View(), "ab");
  FreshConsole("\x1b");
  ApplyColourRoles();
  EditLine(text, 12, 1, 1, KeySet{13, 27}, last);
  EXPECT_EQ(last, 27);
}

TEST(AskYesNo, AnswersAndIgnoredKeys) {
  struct Case {
    std::string keys;
    // Enter and Esc both mean no. The last row shows that other characters and an extended key are
    // passed over until a valid answer comes.
    bool answer;
  } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"N", false}, {"\x1b", false},
               {"\r", false}, {"x7 " + Ext('H') + "y", true}};
  for (const Case& c : cases) {
    FreshConsole(c.keys);
    // Starts as the opposite of what is expected, so only the prompt's own result can satisfy the
    // check.
    bool answer = !c.answer;
    ASSERT_EQ(testing::CatchEnd([&] { answer = AskYesNo(false); }), -1) << c.keys;
    EXPECT_EQ(answer, c.answer) << "keys " << c.keys;
  }
}

}  // namespace
}  // namespace vantor

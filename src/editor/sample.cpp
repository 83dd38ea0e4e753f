/*
 * Paints a mock file-manager panel on the right of the screen, so that colours can be judged while
 * they are chosen. Apart from the setting line the text is fixed; the attributes come from
 * ColourRole, after a call to ApplyColourRoles. ColourPicker repaints it for each candidate it
 * puts into WorkingColours, and SummaryScreen shows it without the setting line.
 */
#include "editor/sample.h"

#include "console/helpers.h"
#include "state/colours.h"
#include "state/run_flags.h"
#include "editor/labels.h"
#include "platform/pc/console.h"

namespace vantor {

namespace {

// The panel is 40 columns wide, 36 to 75: a border cell on each side and 38 characters between
// them.
constexpr int16_t kLeft = 36;  // the sample's top-left corner
constexpr int16_t kTop = 3;
constexpr char kLeftHalf = '\xDD';
constexpr char kRightHalf = '\xDE';

// The role is an index into ColourRole, looked up at each drawing, so the table itself holds no
// colours.
struct FileLine {
  const char* text;  // 38 characters
  int role;
};

// Rows 5 to 15 of the listing.
constexpr FileLine kFileLines[11] = {
    {" <PARENT>     <DIR>   111287  8:17    ", 6},
    {" UTIL         <DIR>   111487 10:17    ", 6},
    {" FILENAME EXT   56789 111487 10:17    ", 6},
    {" TAGGED   FIL   13456 111487 10:17a   ", 10},
    {" CURR+TAG FIL   13456 111487 10:17a   ", 8},
    {" FILENAME EXT   56789 111487 10:17    ", 6},
    {" CURRENT  FIL  345678 111487 16:17aRH ", 11},
    {" FILENAME EXT   56789 111487 10:17    ", 6},
    {" FILENAME EXT   56789 111487 10:17    ", 6},
    {" FILENAME EXT   56789 111487 10:17    ", 6},
    {" FILENAME EXT   56789 111487 10:17    ", 6},
};
// The screen row of the "CURR+TAG" entry, index 4 in a table that starts at row 5. It has to
// follow that entry if lines are added or moved.
constexpr int kCurrentAndTaggedRow = 9;

constexpr const char* kMenuWords[5] = {"UnTagAll", "Copy", "Move", "Delete", "TagAll"};
// Counted from 1, so 2 is "Copy".
constexpr int kSelectedWord = 2;

}  // namespace

void SampleDisplay(bool withSettingLine) {
  ApplyColourRoles();

  TextAttribute = ColourRole[5];
  WriteAt(kLeft, kTop, ColourRole[5], Concat<80>(std::string_view(&kLeftHalf, 1), Replicate(' ', 38),
                                                 std::string_view(&kLeftHalf, 1)));
  WriteAt(kLeft + 1, kTop, ColourRole[1], CentreText("VOLUME NAME", 38));
  WriteAt(67, kTop, ColourRole[5], "by name");

  WriteAt(kLeft, 4, ColourRole[9],
          Concat<80>(" ", CentreText("C:\\DOS", 38), std::string_view(&kRightHalf, 1)));

  // The flip of bit 7 turns an attribute of 0x1F into 0x9F, which keeps the colours and changes
  // only the blink bit.
  for (int16_t row = 5; row <= 15; ++row) {
    const FileLine& line = kFileLines[row - 5];
    uint8_t attribute = ColourRole[line.role];
    // The current-and-tagged line blinks when it would otherwise look just
    // like the current line.
    if (row == kCurrentAndTaggedRow && ColourRole[8] == ColourRole[11])
      attribute = static_cast<uint8_t>(ColourRole[8] ^ 0x80);
    TextAttribute = ColourRole[5];
    WriteAt(kLeft, row, ColourRole[5], std::string_view(&kLeftHalf, 1));
    WriteAt(kLeft + 1, row, attribute, line.text);
    TextAttribute = ColourRole[5];
    WriteAt(75, row, ColourRole[5], std::string_view(&kLeftHalf, 1));
  }

  WriteAt(kLeft, 16, ColourRole[9],
          Concat<80>("  dir: 1553K  mrk:    0K   left:  978K ", std::string_view(&kRightHalf, 1)));

  // The words follow one another from the cursor, so each part needs just its attribute set first.
  // The selected word is in one colour; in the others the key letter has role 12 and the rest role
  // 9.
  MoveCursor(kLeft, 18);
  for (int n = 1; n <= 5; ++n) {
    std::string_view word = kMenuWords[n - 1];
    if (n == kSelectedWord) {
      TextAttribute = ColourRole[3];
      WriteText(" ");
      WriteText(word);
      WriteText(" ");
    } else {
      TextAttribute = ColourRole[9];
      WriteText(" ");
      TextAttribute = ColourRole[12];
      WriteText(word.substr(0, 1));
      TextAttribute = ColourRole[9];
      WriteText(word.substr(1));
      WriteText(" ");
    }
  }
  TextAttribute = ColourRole[9];
  WriteText(" ");

  WriteAt(42, 17, ColourRole[5], "Copy current or tagged files from");

  if (withSettingLine) {
    // Names the colour item being edited, so ColourMenuIndex must be within 1 to 11 here.
    ShortString<80> setting = Concat<80>("Setting ", ColourMenuLabels[ColourMenuIndex]);
    while (setting.Length() > 0 && setting.At(setting.Length()) == ' ') setting.Delete(setting.Length());
    // 79 characters from column 1: the bottom-right cell is never written.
    WriteAt(1, 25, ColourRole[4], CentreText(setting.View(), 79));
  }
}

}  // namespace vantor

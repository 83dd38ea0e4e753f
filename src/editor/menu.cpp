/*
 * Draws the main menu and the colour list below it, and runs the main menu's loop. DefaultsMenu
 * reads a key or a press, moves MenuIndex, redraws, applies the choice to DefaultsRecord and
 * redraws again, until ESC or Enter on the last item leads to SummaryScreen. Choices stay in
 * DefaultsRecord until the summary asks whether to write them, which Changed makes it do. For item
 * 7 ColourMenu takes over the input and calls back into DrawMenu and PressOnColourList.
 */
#include "editor/menu.h"

#include "console/helpers.h"
#include "console/line_editor.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/run_flags.h"
#include "editor/colour.h"
#include "editor/labels.h"
#include "editor/summary.h"
#include "platform/pc/console.h"
#include "target/values.h"

namespace vantor {

namespace {

constexpr int16_t kMenuColumn = 5;  // the menu's left column; values stand 24 columns right of it
constexpr int16_t kValueColumn = kMenuColumn + 24;
constexpr int kItemCount = 8;
constexpr int kColourItemCount = 11;

// With the blank that LabelLine puts on either side this makes 24 columns, so a line ends just
// before kValueColumn. A longer label would make the fill count negative.
constexpr int kLabelWidth = 22;        // label and its fill
constexpr int kColourLabelWidth = 50;  // colour label and its blanks
// Where a press chooses an item: on its label or its value (the mask's
// field is the widest, " = " and 12 places and 8 blanks).
constexpr int kItemLastColumn = kValueColumn + 3 + 12 + 8 - 1;
// The 50 columns and a blank on either side, from column 5 to column 56.
constexpr int kColourItemLastColumn = kMenuColumn + kColourLabelWidth + 1;

// Any byte but 0 is true, as the toggle, the summary and the write take it
// (the write stores it as 1); the blank after "No" covers a "Yes" before it.
const char* BooleanText(uint8_t value) { return value != 0 ? "Yes" : "No "; }

// Items 7 and 8 have no value and give an empty string. For the mask "*.*" the text is 3
// characters of " = ", the 3 of the mask, 9 of padding and 8 blanks, 23 in all.
ShortString<80> ValueText(int item) {
  const DefaultsRecordType& d = DefaultsRecord;
  switch (item) {
    case 1: return Concat<80>(" = ", SortChoiceText(d.SortChoice));
    case 2:
      // The mask is padded to its 12 places before the eight blanks, so that a
      // shorter new mask covers every character of a longer old one.
      return Concat<80>(" = ", d.FileMask,
                        Replicate(' ', static_cast<int16_t>(12 - d.FileMask.Length())),
                        Replicate(' ', 8));
    case 3: return Concat<80>(" = ", ArcUtilityLabel(d.ArcUtility));
    case 4: return Concat<80>(" = ", BooleanText(d.CheckSnow));
    case 5: return Concat<80>(" = ", BooleanText(d.DirectVideo));
    case 6: return Concat<80>(" = ", BooleanText(d.ConfirmExit));
    default: return ShortString<80>();
  }
}

// Dots lead to the value of items 1 to 6; the other two have none and get blanks. "Confirm Exit"
// has 12 characters and so gets 10 dots.
ShortString<80> LabelLine(int item) {
  std::string_view label = MainMenuLabels[item];
  char fill = item <= 6 ? '.' : ' ';
  return Concat<80>(" ", label, Replicate(fill, static_cast<int16_t>(kLabelWidth - label.size())), " ");
}

void SortCycle() { DefaultsRecord.SortChoice = NextSortChoice(DefaultsRecord.SortChoice); }

void ArchiveCycle() { DefaultsRecord.ArcUtility = NextArcUtility(DefaultsRecord.ArcUtility); }

void Toggle(uint8_t& value) { value = value != 0 ? 0 : 1; }

// Row 13 normally holds the help line, so it is blanked for the prompt; the DrawMenu(false) that
// follows the action in DefaultsMenu writes the help back. An empty answer becomes "*.*", so the
// mask is not left empty.
void FileMaskEntry() {
  WriteAt(1, 13, 15, Replicate(' ', 80));
  TextAttribute = ColourRole[1];
  ShortString<255> answer;
  WriteAt(kMenuColumn, 13, ColourRole[1], " Enter new file mask: ");
  uint8_t lastKey = 0;
  EditLine(answer, 13, CursorColumn(), CursorRow(), KeySet{kKeyEnter}, lastKey);
  if (answer.Empty())
    DefaultsRecord.FileMask = "*.*";
  else
    DefaultsRecord.FileMask = answer;  // keeps the first 12 characters
}

// For items 4 and 5 Enter also carries the new value into SnowCheck and DirectWrites, the
// program's own settings, while SpaceAction changes just the record. Item 8 does nothing here,
// since DefaultsMenu ends its loop on it.
void EnterAction(int item) {
  switch (item) {
    case 1: SortCycle(); break;
    case 2: FileMaskEntry(); break;
    case 3: ArchiveCycle(); break;
    case 4:
      Toggle(DefaultsRecord.CheckSnow);
      SnowCheck = DefaultsRecord.CheckSnow != 0;
      break;
    case 5:
      Toggle(DefaultsRecord.DirectVideo);
      DirectWrites = DefaultsRecord.DirectVideo != 0;
      break;
    case 6: Toggle(DefaultsRecord.ConfirmExit); break;
    case 7: ColourMenu(); break;
    default: break;
  }
}

// Space covers the items that cycle or toggle in place. The mask prompt and the colour menu open
// on Enter alone.
void SpaceAction(int item) {
  switch (item) {
    case 1: SortCycle(); break;
    case 3: ArchiveCycle(); break;
    case 4: Toggle(DefaultsRecord.CheckSnow); break;
    case 5: Toggle(DefaultsRecord.DirectVideo); break;
    case 6: Toggle(DefaultsRecord.ConfirmExit); break;
    default: break;
  }
}

}  // namespace

// Items stand on rows 4 to 11. Below them comes either the help line on row 13 or the colour list
// on rows 13 to 23 with its help on row 25. While the list shows, the current main item loses its
// label highlight but its value keeps its own colour.
void DrawMenu(bool colourList) {
  ApplyColourRoles();

  UnmarkVersion(DefaultsRecord.TargetVersion);
  const ShortString<6>& version = DefaultsRecord.TargetVersion;

  WriteAt(kMenuColumn, 2, ColourRole[4],
          Concat<255>(" VANTOR 1.7 - Install Brisko version ", version, " program defaults..."));

  for (int i = 1; i <= kItemCount; ++i) {
    auto row = static_cast<int16_t>(i + 3);
    bool current = i == MenuIndex;
    uint8_t labelAttribute = current && !colourList ? ColourRole[11] : ColourRole[5];
    TextAttribute = labelAttribute;
    WriteAt(kMenuColumn, row, labelAttribute, LabelLine(i));
    WriteAt(kValueColumn, row, current ? ColourRole[1] : ColourRole[5], ValueText(i));
  }

  if (!colourList) {
    WriteAt(kMenuColumn, 13, ColourRole[1],
            " Use cursor keys to select, then <Enter> to change.  <ESC> to exit.");
    // Wipes what the colour list left behind. 75 blanks from column 5 end at column 79, short of
    // the last column on row 25.
    for (int16_t row = 14; row <= 25; ++row) WriteAt(kMenuColumn, row, 7, Replicate(' ', 75));
    return;
  }

  for (int k = 1; k <= kColourItemCount; ++k) {
    uint8_t attribute =
        MenuIndex == 7 && k == ColourMenuIndex ? ColourRole[11] : ColourRole[5];
    TextAttribute = attribute;
    std::string_view label = ColourMenuLabels[k];
    WriteAt(kMenuColumn, static_cast<int16_t>(k + 12), attribute,
            Concat<80>(" ", label, Replicate(' ', static_cast<int16_t>(kColourLabelWidth - label.size())),
                       " "));
    if (k == 1) {
      // Takes away the rest of the main menu's help line.
      TextAttribute = ColourRole[5];
      ClearToEndOfLine();
    }
  }
  WriteAt(kMenuColumn, 25, ColourRole[1],
          " Use cursor keys to select, then <Enter> to change.  <ESC> to continue.");
}

// The first row, item count and columns must match what DrawMenu(true) draws, or a press would
// choose the wrong line.
uint8_t PressOnColourList(const MenuInput& input) {
  return PressOnList(input, 13, kColourItemCount, kMenuColumn, kColourItemLastColumn,
                     ColourMenuIndex);
}

void DefaultsMenu() {
  HideCursor();
  TextAttribute = ColourRole[5];
  ClearScreen();
  MenuIndex = 1;
  ColourMenuIndex = 1;
  DrawMenu(false);

  for (;;) {
    ApplyColourRoles();
    const MenuInput input = ReadMenuInput();
    const uint8_t code =
        input.pressed ? PressOnList(input, 4, kItemCount, kMenuColumn, kItemLastColumn, MenuIndex)
                      : input.code;
    // The index wraps at both ends: Up on item 1 gives 0, which becomes 8, and Down on 8 gives 9,
    // which becomes 1.
    if (code == kKeyUp) --MenuIndex;
    if (code == kKeyDown) ++MenuIndex;
    if (MenuIndex < 1) MenuIndex = kItemCount;
    if (MenuIndex > kItemCount) MenuIndex = 1;
    // Drawn before the action, so that the highlight is already on the chosen item when a prompt
    // or the colour menu opens.
    DrawMenu(false);

    if (code == kKeyEnter) {
      EnterAction(MenuIndex);
      // Enter on any item counts as a change, Exit included, so the summary then asks about
      // writing. ESC with no Enter or space before it leaves Changed as it was.
      Changed = true;
      DrawMenu(false);
    } else if (code == kKeySpace) {
      SpaceAction(MenuIndex);
      Changed = true;
      DrawMenu(false);
    }
    if (code == kKeyEsc || (code == kKeyEnter && MenuIndex == kItemCount)) break;
  }

  SummaryScreen();
}

}  // namespace vantor

// The defaults menu: its screen in both modes, and the key loop with every
// item's Enter and Space action.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/helpers.h"
#include "state/defaults_record.h"
#include "state/run_flags.h"
#include "editor/menu.h"
#include "platform/pc/console.h"
#include "run_harness.h"
#include "screen_checks.h"

namespace vantor {
namespace {

using namespace std::string_literals;
using testing::CatchEnd;
using testing::FreshConsole;
using testing::RowBytes;
using namespace vantor::testing;

// Attributes of the form background * 16 + foreground, the test table's values for roles 1, 4, 5
// and 11. They differ from each other, so a cell drawn in the wrong role fails its check.
constexpr uint8_t kRole1 = 0x1E, kRole4 = 0x4B, kRole5 = 0x17, kRole11 = 0x35;


// The state after ReadDefaults and PrepareColours on a typical target.
void LoadDefaults() {
  LoadDistinctColours();
  // These starting values show as "by Name", "*.PAS" and "Marl PKARC/PKXARC". A test that needs
  // another value sets it after this function has run, or it would be overwritten here.
  DefaultsRecord.SortChoice = 1;
  DefaultsRecord.FileMask = "*.PAS";
  DefaultsRecord.ArcUtility = 1;
  DefaultsRecord.CheckSnow = 0;
  DefaultsRecord.DirectVideo = 1;
  DefaultsRecord.ConfirmExit = 1;
}




// Runs the menu on the typical target (changed by `setup`) with these keys.
template <typename Setup>
int RunMenu(const std::string& keys, Setup setup) {
  // The order matters: the defaults go in on a fresh console, `setup` then changes single fields,
  // and only after that does the menu read them.
  FreshConsole(keys);
  LoadDefaults();
  setup();
  // Gives -1 if the menu returns by itself, and 255 if the keys run out while it still waits for
  // one.
  return CatchEnd(DefaultsMenu);
}
int RunMenu(const std::string& keys) {
  return RunMenu(keys, [] {});
}

// ---------------------------------------------------------------------------
// DrawMenu

TEST(DrawMenu, MainMenuScreen) {
  FreshConsole("");
  LoadDefaults();
  // Item n stands on row n + 3, so item 2 is the highlighted row 5, while row 4 shows how an item
  // looks without the highlight.
  MenuIndex = 2;
  // Fills the screen with '#' first, so that a blank the menu writes can be told from a cell it
  // never touches.
  FillScreen();
  DrawMenu(false);

  EXPECT_TRUE(Cells(5, 2, " VANTOR 1.7 - Install Brisko version 3.1H program defaults...", kRole4));
  EXPECT_EQ(CellChar(4, 2), '#');
  // Row 4: item 1, not current, all in role 5; row 5: item 2, current.
  EXPECT_TRUE(Cells(5, 4, " Default Sort Choice... ", kRole5));
  // The label takes 24 cells from column 5, which puts the value in column 29. Sort names are
  // padded to the width of the longest, "by Extension", so a shorter one covers it fully.
  EXPECT_TRUE(Cells(29, 4, " = by Name     ", kRole5));
  EXPECT_TRUE(Cells(5, 5, " Default File Mask..... ", kRole11));
  // The value is 23 cells wide: 3 for " = ", 12 for the mask and 8 more blanks. The 7 pads the
  // five characters of "*.PAS" to 12. On the current item the label is in role 11 and the value in
  // role 1.
  EXPECT_TRUE(Cells(29, 5, " = *.PAS" + Blanks(7 + 8), kRole1));

  // Dots fill the labels of items 1 to 6, blanks those of items 7 and 8,
  // which have no value at all.
  EXPECT_TRUE(Cells(5, 6, " ARChive utility....... ", kRole5));
  EXPECT_TRUE(Cells(5, 7, " Check Snow on CGA..... ", kRole5));
  EXPECT_TRUE(Cells(5, 8, " Direct Screen Writes.. ", kRole5));
  EXPECT_TRUE(Cells(5, 9, " Confirm Exit.......... ", kRole5));
  EXPECT_TRUE(Cells(5, 10, " Colors                 ", kRole5));
  EXPECT_TRUE(Cells(5, 11, " Exit                   ", kRole5));
  EXPECT_EQ(CellChar(29, 10), '#');
  EXPECT_EQ(CellChar(29, 11), '#');
  EXPECT_EQ(RowBytes(12), std::string(80, '#'));

  EXPECT_TRUE(Cells(5, 13, " Use cursor keys to select, then <Enter> to change.  <ESC> to exit.", kRole1));
  // Rows 14 to 25 are blank from column 5 to 79 in attribute 7; columns 1 to
  // 4 and 80 are not touched.
  for (int row = 14; row <= 25; ++row) {
    EXPECT_TRUE(Cells(5, row, Blanks(75), 7)) << "row " << row;
    EXPECT_EQ(RowBytes(row, 1, 4), "####") << "row " << row;
    EXPECT_EQ(CellChar(80, row), '#') << "row " << row;
  }
  // The attribute of the cleared rows stays set after drawing. Leaving the menu clears the screen
  // with it, which is why EscFirstLeavesUnchanged finds attribute 7 everywhere.
  EXPECT_EQ(TextAttribute, 7);
}

// With `true` the colour items are listed below the main items. Colour item n stands on row n +
// 12, so the list fills rows 13 to 23 and the help line moves from row 13 to row 25.
TEST(DrawMenu, ColourListScreen) {
  FreshConsole("");
  LoadDefaults();
  MenuIndex = 7;
  ColourMenuIndex = 3;
  FillScreen();
  DrawMenu(true);

  // No highlight in the main menu, not even on "Colors".
  EXPECT_TRUE(Cells(5, 4, " Default Sort Choice... ", kRole5));
  EXPECT_TRUE(Cells(5, 10, " Colors                 ", kRole5));

  // A colour line is padded to 52 cells, columns 5 to 56. Row 13 is also blanked beyond that,
  // because the main menu's longer help text may still stand there; row 14 is not.
  EXPECT_TRUE(Cells(5, 13, " Path Name - Program Action Prompts" + Blanks(17), kRole5));
  EXPECT_TRUE(Cells(57, 13, Blanks(24), kRole5));  // the rest of the help line goes
  EXPECT_TRUE(Cells(5, 14, " Currently selected Menu Option - Help Highlights   ", kRole5));
  EXPECT_TRUE(Cells(5, 15, " Display Border - Help Screens" + Blanks(22), kRole11));
  EXPECT_TRUE(Cells(5, 23, " Restore colors to original Brisko defaults" + Blanks(9), kRole5));
  EXPECT_EQ(RowBytes(14, 57, 80), std::string(24, '#'));
  EXPECT_EQ(RowBytes(24), std::string(80, '#'));
  EXPECT_TRUE(Cells(5, 25, " Use cursor keys to select, then <Enter> to change.  <ESC> to continue.", kRole1));
  // The help text has 71 characters and ends in column 75. Nothing is written after it.
  EXPECT_EQ(RowBytes(25, 76, 80), "#####");
}

// Draws one item at a time as the current one, with values the menu offers and with odd ones that
// a file may hold. A '#' at the end of an expected text is an untouched cell, which shows where
// the value stops.
TEST(DrawMenu, ValueTexts) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and change the global
    // record.
    void (*set)();
    int item;
    std::string value;  // from column 29
  };
  // Flags count as on when they are not zero, so 2 and 255 show "Yes". "No " has a trailing blank
  // to cover the "s" of an earlier "Yes". Sort numbers outside 0 to 4 show "Unknown", but utility
  // 3 shows no name at all.
  const Case cases[] = {
      {"sort 0", [] { DefaultsRecord.SortChoice = 0; }, 1, " = Unsorted    "},
      {"sort 2", [] { DefaultsRecord.SortChoice = 2; }, 1, " = by Extension"},
      {"sort 3", [] { DefaultsRecord.SortChoice = 3; }, 1, " = by Size     "},
      {"sort 4", [] { DefaultsRecord.SortChoice = 4; }, 1, " = by Date     "},
      {"sort 7 from the file", [] { DefaultsRecord.SortChoice = 7; }, 1, " = Unknown     "},
      {"sort -1 from the file", [] { DefaultsRecord.SortChoice = -1; }, 1, " = Unknown     "},
      {"full mask", [] { DefaultsRecord.FileMask = "ABCDEFGH.PAS"; }, 2, " = ABCDEFGH.PAS" + Blanks(8)},
      {"arc 0", [] { DefaultsRecord.ArcUtility = 0; }, 3, " = Holen ARCx        "},
      {"arc 1", [] { DefaultsRecord.ArcUtility = 1; }, 3, " = Marl PKARC/PKXARC "},
      {"arc 2", [] { DefaultsRecord.ArcUtility = 2; }, 3, " = Marl PKPAK/PKUNPAK"},
      {"arc 4", [] { DefaultsRecord.ArcUtility = 4; }, 3, " = NoGate PAK        "},
      {"arc 3 from the file", [] { DefaultsRecord.ArcUtility = 3; }, 3, " = #"},
      {"snow 1", [] { DefaultsRecord.CheckSnow = 1; }, 4, " = Yes"},
      {"snow 0", [] { DefaultsRecord.CheckSnow = 0; }, 4, " = No #"},
      {"snow 2 from the file", [] { DefaultsRecord.CheckSnow = 2; }, 4, " = Yes"},
      {"direct 0", [] { DefaultsRecord.DirectVideo = 0; }, 5, " = No #"},
      {"direct 255 from the file", [] { DefaultsRecord.DirectVideo = 255; }, 5, " = Yes"},
      {"confirm 1", [] { DefaultsRecord.ConfirmExit = 1; }, 6, " = Yes#"},
      {"confirm 2 from the file", [] { DefaultsRecord.ConfirmExit = 2; }, 6, " = Yes#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshConsole("");
    LoadDefaults();
    c.set();
    MenuIndex = static_cast<int16_t>(c.item);
    FillScreen();
    DrawMenu(false);
    // Both columns are inclusive, hence the - 1: " = Yes" has 6 characters and is read from
    // columns 29 to 34.
    EXPECT_EQ(RowBytes(c.item + 3, 29, 29 + static_cast<int>(c.value.size()) - 1), c.value);
    EXPECT_EQ(CellAttribute(29, c.item + 3), kRole1);
  }
}

// Drawing is not free of side effects: DrawMenu itself takes one leading "M" off the version in
// the record. "MM3.1H" therefore needs two drawings to become "3.1H", and a third changes nothing.
TEST(DrawMenu, RemovesOneLeadingMPerDrawing) {
  FreshConsole("");
  LoadDefaults();
  DefaultsRecord.TargetVersion = "MM3.1H";
  DrawMenu(false);
  EXPECT_EQ(DefaultsRecord.TargetVersion.View(), "M3.1H");
  // The title already shows the shortened version, so the "M" is removed before the row is
  // written. The text is cut off in column 61.
  EXPECT_EQ(RowBytes(2, 5, 61), " VANTOR 1.7 - Install Brisko version M3.1H program defaul");
  DrawMenu(false);
  EXPECT_EQ(DefaultsRecord.TargetVersion.View(), "3.1H");
  DrawMenu(false);
  EXPECT_EQ(DefaultsRecord.TargetVersion.View(), "3.1H");

  DefaultsRecord.TargetVersion = "m3.1H";  // only a capital M is a mark
  DrawMenu(false);
  EXPECT_EQ(DefaultsRecord.TargetVersion.View(), "m3.1H");
}

// ---------------------------------------------------------------------------
// DefaultsMenu: the key loop

TEST(DefaultsMenu, MovesAndWraps) {
  struct Case {
    std::string keys;
    int index;
  };
  // The eight items form a ring: Up from item 1 gives 8, and eight Downs lead back to 1. The last
  // case needs the `s` suffix, because a plain literal would end at its zero byte and lose the ';'
  // after it.
  const Case cases[] = {
      {kUp, 8},
      {kUp + kDown, 1},
      {Times(7, kDown), 8},
      {Times(8, kDown), 1},
      {"H", 8},  // plain capitals act as the arrows of the same code
      {"PP", 3},
      {"x" + kDown + "\0;"s, 2},  // other keys only repaint
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    EXPECT_EQ(RunMenu(c.keys), 255);  // the keys run out in the menu
    EXPECT_EQ(MenuIndex, c.index);
    // Moving and unknown keys leave Changed alone; Enter and Space are what set it.
    EXPECT_FALSE(Changed);
    EXPECT_FALSE(CursorVisible());
  }
}

// The expected values fit one rule: add 1, then turn a result above 4 into 0 and a negative one
// into 4. So 7 becomes 8 and then 0, -5 becomes -4 and then 4, and 32767 wraps in 16 bits to
// -32768 and then 4. The utility also steps over 3, which has no name.
TEST(DefaultsMenu, CyclesOfSortAndArchiver) {
  struct Case {
    const char* name;
    int16_t sort;
    uint8_t arc;
    std::string keys;
    int16_t sortAfter;
    uint8_t arcAfter;
  };
  const std::string onArc = Times(2, kDown);
  const Case cases[] = {
      {"sort 4 wraps to 0", 4, 1, "\r", 0, 1},
      {"Space cycles sort", 1, 1, " ", 2, 1},
      {"sort 7 from the file", 7, 1, "\r", 0, 1},
      {"sort -1", -1, 1, "\r", 0, 1},
      {"sort -5", -5, 1, "\r", 4, 1},
      {"sort 32767 overflows to negative", 32767, 1, "\r", 4, 1},
      {"arc 2 skips 3", 1, 2, onArc + "\r", 1, 4},
      {"arc 4 wraps to 0", 1, 4, onArc + "\r", 1, 0},
      {"arc 2, 4, 0", 1, 2, onArc + "\r\r", 1, 0},
      {"arc 3 from the file", 1, 3, onArc + " ", 1, 4},
      {"arc 255", 1, 255, onArc + "\r", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields are set and checked in each case, so a key that changed the item next to the
    // chosen one would be noticed.
    EXPECT_EQ(RunMenu(c.keys,
                      [&] {
                        DefaultsRecord.SortChoice = c.sort;
                        DefaultsRecord.ArcUtility = c.arc;
                      }),
              255);
    EXPECT_EQ(DefaultsRecord.SortChoice, c.sortAfter);
    EXPECT_EQ(DefaultsRecord.ArcUtility, c.arcAfter);
    EXPECT_TRUE(Changed);
  }
}

// Enter and Space both flip the value in the record, but only Enter also passes it on to the
// console's own switch. Confirm Exit has no such switch.
TEST(DefaultsMenu, TogglesAndConsoleSwitches) {
  struct Case {
    const char* name;
    std::string keys;
    uint8_t snow, direct, confirm;  // before
    uint8_t snowAfter, directAfter, confirmAfter;
    bool snowCheck, directWrites;  // the console's switches after
  };
  // The menu starts on item 1, so item n is reached with n - 1 Downs.
  const std::string onSnow = Times(3, kDown), onDirect = Times(4, kDown), onConfirm = Times(5, kDown);
  // The console starts with snow checking off and direct writes on, whatever the record says. Any
  // value other than zero flips to 0, so 255 goes to 0 and then to 1 with two Enters, and the
  // direct switch follows it off and on again.
  const Case cases[] = {
      {"Enter on snow switches snow checking", onSnow + "\r", 0, 1, 1, 1, 1, 1, true, true},
      {"Space on snow changes the value only", onSnow + " ", 0, 1, 1, 1, 1, 1, false, true},
      {"snow 2 from the file", onSnow + "\r", 2, 1, 1, 0, 1, 1, false, true},
      {"Enter on direct switches direct writes", onDirect + "\r", 0, 1, 1, 0, 0, 1, false, false},
      {"Space on direct changes the value only", onDirect + " ", 0, 1, 1, 0, 0, 1, false, true},
      {"direct 255 from the file", onDirect + "\r\r", 0, 255, 1, 0, 1, 1, false, true},
      {"confirm", onConfirm + "\r", 0, 1, 1, 0, 1, 0, false, true},
      {"confirm 2 by Space", onConfirm + " ", 0, 1, 2, 0, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunMenu(c.keys,
                      [&] {
                        DefaultsRecord.CheckSnow = c.snow;
                        DefaultsRecord.DirectVideo = c.direct;
                        DefaultsRecord.ConfirmExit = c.confirm;
                      }),
              255);
    EXPECT_EQ(DefaultsRecord.CheckSnow, c.snowAfter);
    EXPECT_EQ(DefaultsRecord.DirectVideo, c.directAfter);
    EXPECT_EQ(DefaultsRecord.ConfirmExit, c.confirmAfter);
    EXPECT_EQ(SnowCheck, c.snowCheck);
    EXPECT_EQ(DirectWrites, c.directWrites);
  }
}

TEST(DefaultsMenu, SpaceWithoutActionStillSetsChanged) {
  // The file mask, "Colors" and "Exit", the three items on which Space does nothing.
  const std::string cases[] = {kDown + " ", Times(6, kDown) + " ", Times(7, kDown) + " "};
  for (const std::string& keys : cases) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    // Space on "Exit" does not leave: the keys run out in the menu.
    EXPECT_EQ(RunMenu(keys), 255);
    // Changed records that a key was pressed on an item, not that the data differ, as the
    // unchanged values below show.
    EXPECT_TRUE(Changed);
    EXPECT_EQ(DefaultsRecord.FileMask.View(), "*.PAS");
    EXPECT_EQ(std::memcmp(DefaultsRecord.TargetColours, kDistinctColours, sizeof kDistinctColours), 0);
    EXPECT_EQ(DefaultsRecord.SortChoice, 1);
  }
}

TEST(DefaultsMenu, FileMaskEntry) {
  struct Case {
    const char* name;
    const char* maskBefore;
    std::string typed;
    const char* maskAfter;
  };
  // An empty answer means "*.*" and does not keep the old mask. The field takes 13 characters, but
  // the record holds 12, so the last one is dropped.
  const Case cases[] = {
      {"empty answer", "*.PAS", "", "*.*"},
      {"short answer", "*.PAS", "*.C", "*.C"},
      {"13 characters keep 12", "*.PAS", "ABCDEFGH.PASX", "ABCDEFGH.PAS"},
      {"shorter than the old mask", "ABCDEFGH.PAS", "", "*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Down goes to item 2, the first Enter opens the prompt and the second ends the answer. The
    // keys then run out back in the menu.
    EXPECT_EQ(RunMenu(kDown + "\r" + c.typed + "\r", [&] { DefaultsRecord.FileMask = c.maskBefore; }),
              255);
    EXPECT_EQ(DefaultsRecord.FileMask.View(), c.maskAfter);
    EXPECT_TRUE(Changed);
    EXPECT_FALSE(CursorVisible());
    // The menu is drawn again: the new mask, with nothing of the old one left.
    DrawMenu(false);
    std::string value = " = " + std::string(c.maskAfter);
    // The same 23 cells as in the main screen test: "*.*" makes a value of 6 characters, followed
    // by 17 blanks.
    EXPECT_EQ(RowBytes(5, 29, 51), value + Blanks(23 - static_cast<int>(value.size())));
    EXPECT_TRUE(Cells(5, 13, " Use cursor keys to select, then <Enter> to change.  <ESC> to exit.", kRole1));
  }
}

TEST(DefaultsMenu, FileMaskPromptScreen) {
  // The keys run out while the answer is being typed.
  EXPECT_EQ(RunMenu(kDown + "\r" + "*.D"), 255);
  // The prompt replaces the help line on row 13. The row is blank in attribute 15 wherever the
  // prompt and its field do not stand.
  EXPECT_TRUE(Cells(1, 13, Blanks(4), 15));
  EXPECT_TRUE(Cells(5, 13, " Enter new file mask: ", kRole1));
  // The field: the typed text, then underscores up to 13 places ("^C" of
  // the break stands at the cursor, columns 30 and 31).
  EXPECT_TRUE(Cells(27, 13, "*.D", kRole1));
  EXPECT_TRUE(Cells(32, 13, std::string(8, '_'), kRole1));
  EXPECT_TRUE(Cells(40, 13, Blanks(41), 15));
  EXPECT_TRUE(CursorVisible());
  // The answer was never ended with Enter, so the old mask still stands.
  EXPECT_EQ(DefaultsRecord.FileMask.View(), "*.PAS");
}

TEST(DefaultsMenu, EscFirstLeavesUnchanged) {
  BatchHost& host = FreshConsole("\x1b");
  LoadDefaults();
  EXPECT_EQ(CatchEnd(DefaultsMenu), -1);  // it returns
  EXPECT_FALSE(Changed);
  // The tone belongs to the way out through the summary, which sounds one in
  // EnterOnExitLeadsToSummary.
  EXPECT_EQ(host.tones(), 0u);
  // No summary: the screen is cleared in the attribute of the last drawing.
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(Cells(1, row, Blanks(80), 7)) << "row " << row;
  EXPECT_TRUE(CursorVisible());
  // Role 5 is set only after the clear, since the cells themselves were blanked in 7.
  EXPECT_EQ(TextAttribute, kRole5);
}

TEST(DefaultsMenu, EnterOnExitLeadsToSummary) {
  // Up wraps from item 1 to item 8, "Exit".
  BatchHost& host = FreshConsole(kUp + "\r");
  LoadDefaults();
  EXPECT_EQ(CatchEnd(DefaultsMenu), 255);  // the keys run out at the write question
  // Enter sets Changed even on "Exit" with no value altered, so this way out still asks whether to
  // write, while Esc as the first key simply returns.
  EXPECT_TRUE(Changed);
  EXPECT_EQ(host.tones(), 1u);
  EXPECT_EQ(RowBytes(1, 1, 51), "Do you want to write new defaults to Brisko?  Y/[N]");
}

TEST(DefaultsMenu, StartsOnFirstItems) {
  FreshConsole("\x1b");
  LoadDefaults();
  // Positions left by an earlier use must not carry over: the menu sets both indexes to 1 on
  // entry. The colour menu keeps its own index only between visits within one run.
  MenuIndex = 5;
  ColourMenuIndex = 9;
  EXPECT_EQ(CatchEnd(DefaultsMenu), -1);
  EXPECT_EQ(MenuIndex, 1);
  EXPECT_EQ(ColourMenuIndex, 1);
}

}  // namespace
}  // namespace vantor

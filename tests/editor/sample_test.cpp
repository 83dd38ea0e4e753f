// The simulated file-manager screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/helpers.h"
#include "state/colours.h"
#include "state/run_flags.h"
#include "editor/menu.h"
#include "editor/sample.h"
#include "platform/pc/console.h"
#include "run_harness.h"
#include "screen_checks.h"

namespace vantor {
namespace {

using testing::FreshConsole;
using testing::RowBytes;
using namespace vantor::testing;

// Indexed by role number. Roles count from 1, so entry 0 is just a filler. The twelve values all
// differ, which lets one cell's attribute tell which role drew it.
constexpr uint8_t kRole[13] = {0, 0x1E, 0x2F, 0x3A, 0x4B, 0x17, 0x5C, 0x6D, 0x71, 0x13, 0x24, 0x35, 0x46};


// A fresh console showing '#' everywhere, with the test colours working.
void Prepare() {
  FreshConsole("");
  // The sample takes its colours from the working table and not from the defaults record, so the
  // record need not be filled. A test that wants other colours must set them after Prepare.
  std::memcpy(WorkingColours, kDistinctColours, sizeof WorkingColours);
  FillScreen();
}



TEST(SampleDisplay, CellsInTheirRoles) {
  Prepare();
  // With `false` the setting line on row 25 is left out, and the check of the untouched rows below
  // relies on that.
  SampleDisplay(false);

  // Row 3: frame, centred volume name, "by name".
  EXPECT_TRUE(Cells(36, 3, "\xDD", kRole[5]));
  // Between the frame cells lie 38 columns, 37 to 74. The 11 letters are centred in them with (38
  // - 11) / 2 = 13 blanks in front, and "by name" takes columns 67 to 73 of the space behind.
  EXPECT_TRUE(Cells(37, 3, Blanks(13) + "VOLUME NAME" + Blanks(6), kRole[1]));
  EXPECT_TRUE(Cells(67, 3, "by name", kRole[5]));
  EXPECT_TRUE(Cells(74, 3, " ", kRole[1]));
  EXPECT_TRUE(Cells(75, 3, "\xDD", kRole[5]));
  // Row 4: the path, all in role 9.
  EXPECT_TRUE(Cells(36, 4, Blanks(17) + "C:\\DOS" + Blanks(16) + "\xDE", kRole[9]));

  struct Line {
    int row;
    const char* text;
    int role;
  };
  // Each text has 38 characters and fills the line between the frame cells. Role 6 is a normal
  // file, 10 a tagged one, 11 the current one and 8 one that is both.
  const Line lines[] = {
      {5, " <PARENT>     <DIR>   111287  8:17    ", 6},
      {6, " UTIL         <DIR>   111487 10:17    ", 6},
      {7, " FILENAME EXT   56789 111487 10:17    ", 6},
      {8, " TAGGED   FIL   13456 111487 10:17a   ", 10},
      {9, " CURR+TAG FIL   13456 111487 10:17a   ", 8},
      {10, " FILENAME EXT   56789 111487 10:17    ", 6},
      {11, " CURRENT  FIL  345678 111487 16:17aRH ", 11},
      {15, " FILENAME EXT   56789 111487 10:17    ", 6},
  };
  for (const Line& line : lines) {
    EXPECT_TRUE(Cells(36, line.row, "\xDD", kRole[5]));
    EXPECT_TRUE(Cells(37, line.row, line.text, kRole[line.role]));
    EXPECT_TRUE(Cells(75, line.row, "\xDD", kRole[5]));
  }

  EXPECT_TRUE(Cells(36, 16, "  dir: 1553K  mrk:    0K   left:  978K \xDE", kRole[9]));
  EXPECT_TRUE(Cells(42, 17, "Copy current or tagged files from", kRole[5]));
  // Row 17 gets only its text, in columns 42 to 74, with no frame and no blanks around it.
  EXPECT_EQ(RowBytes(17, 36, 41), "######");
  EXPECT_EQ(RowBytes(17, 75, 75), "#");

  // Row 18: key letters in role 12, the selected "Copy" wholly in role 3.
  EXPECT_TRUE(Cells(36, 18, " ", kRole[9]));
  // The pieces of this row join without a gap from column 36 to 74, so a change in the length of
  // one word moves the columns of those after it.
  EXPECT_TRUE(Cells(37, 18, "U", kRole[12]));
  EXPECT_TRUE(Cells(38, 18, "nTagAll ", kRole[9]));
  EXPECT_TRUE(Cells(46, 18, " Copy ", kRole[3]));
  EXPECT_TRUE(Cells(52, 18, " ", kRole[9]));
  EXPECT_TRUE(Cells(53, 18, "M", kRole[12]));
  EXPECT_TRUE(Cells(54, 18, "ove  ", kRole[9]));
  EXPECT_TRUE(Cells(59, 18, "D", kRole[12]));
  EXPECT_TRUE(Cells(60, 18, "elete  ", kRole[9]));
  EXPECT_TRUE(Cells(67, 18, "T", kRole[12]));
  EXPECT_TRUE(Cells(68, 18, "agAll  ", kRole[9]));
  EXPECT_EQ(RowBytes(18, 75, 75), "#");

  // Only columns 36 to 75 of rows 3 to 18 are written.
  for (int row = 1; row <= 25; ++row) {
    bool inside = row >= 3 && row <= 18;
    EXPECT_EQ(RowBytes(row, 1, inside ? 35 : 80), std::string(inside ? 35 : 80, '#')) << "row " << row;
    if (inside) {
      EXPECT_EQ(RowBytes(row, 76, 80), "#####") << "row " << row;
    }
  }
  // The attribute left behind is role 5, although the menu row ends in role 9. With the setting
  // line it is role 4.
  EXPECT_EQ(TextAttribute, kRole[5]);
}

TEST(SampleDisplay, CurrentAndTaggedBlinksWhenLikeCurrent) {
  struct Case {
    uint8_t role8, role11, row9;
  };
  // If roles 8 and 11 have the same byte, the two lines could not be told apart, so bit 0x80 is
  // flipped for row 9: 0x70 becomes 0xF0, and 0xF0 becomes 0x70. Row 11 keeps its colour.
  const Case cases[] = {
      {0x70, 0x70, 0xF0},  // equal: the blink bit is flipped on
      {0xF0, 0xF0, 0x70},  // equal with blink already set: flipped off
      {0x71, 0x70, 0x71},  // different: as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.role8});
    Prepare();
    WorkingColours[8] = c.role8;
    WorkingColours[11] = c.role11;
    SampleDisplay(false);
    EXPECT_EQ(CellAttribute(37, 9), c.row9);
    EXPECT_EQ(CellAttribute(74, 9), c.row9);
    EXPECT_EQ(CellAttribute(37, 11), c.role11);
  }
}

TEST(SampleDisplay, RolesDerivedAfresh) {
  // The sample derives the roles itself: with /M the monochrome half.
  Prepare();
  MonoOverride = true;
  SampleDisplay(false);
  // The monochrome slots lie 12 above the colour ones: role 6 comes from slot 18 and role 9 from
  // slot 21.
  EXPECT_EQ(CellAttribute(37, 5), WorkingColours[18]);
  EXPECT_EQ(CellAttribute(36, 4), WorkingColours[21]);
  // The flag is global and would outlive this test.
  MonoOverride = false;
}

TEST(SampleDisplay, SettingLine) {
  struct Case {
    int item;
    std::string text;
  };
  const Case cases[] = {
      {4, "Setting Normal File Name Display"},
      {6, "Setting Menu Options - Path - Directory Size / Space Left"},
      {1, "Setting Path Name - Program Action Prompts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Prepare();
    ColourMenuIndex = static_cast<int16_t>(c.item);
    SampleDisplay(true);
    // The line is centred in 79 columns, rounded down: 32 characters get 23 blanks in front and 24
    // behind.
    int before = (79 - static_cast<int>(c.text.size())) / 2;
    EXPECT_TRUE(Cells(1, 25, Blanks(before) + c.text + Blanks(79 - before - static_cast<int>(c.text.size())),
                      kRole[4]));
    // Writing a character into the last cell of a PC text screen would make the console scroll.
    EXPECT_EQ(RowBytes(25, 80, 80), "#");  // the bottom-right cell is never written
    EXPECT_EQ(TextAttribute, kRole[4]);
  }
  // Item 4 exactly as it stands: columns 24 to 55.
  Prepare();
  ColourMenuIndex = 4;
  SampleDisplay(true);
  // Fixed columns here check the result without the formula used in the loop.
  EXPECT_EQ(RowBytes(25, 24, 55), "Setting Normal File Name Display");
  EXPECT_EQ(RowBytes(25, 1, 23), Blanks(23));
  EXPECT_EQ(RowBytes(25, 56, 79), Blanks(24));
}

}  // namespace
}  // namespace vantor

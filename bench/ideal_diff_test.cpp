// The measuring stick of the frame figures: what the ideal diff counts for
// small, known changes of a blank screen.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ideal_diff.h"
#include "platform/terminal/terminfo.h"
#include "screen_builders.h"

namespace vantor::bench {
namespace {

using testing::BlankScreen;
using testing::PutText;
using testing::Screen;
using testing::XtermProfile;

size_t Address(int column, int row) {
  return FormatCapability(XtermProfile().cursorAddress, row - 1, column - 1).size();
}

// The cost of one change of a blank screen the terminal already shows.
size_t Cost(const Screen& after) {
  IdealDiff ideal(XtermProfile());
  const Screen before = BlankScreen();
  ideal.Diff(nullptr, before.data());  // the pen as the painted blank screen leaves it
  return ideal.Diff(before.data(), after.data());
}

TEST(IdealDiff, CountsCharactersRunsAndGaps) {
  Screen one = BlankScreen(), run = BlankScreen(), gap = BlankScreen(), twoRuns = BlankScreen(),
         box = BlankScreen(), hidden = BlankScreen(), wrap = BlankScreen();
  PutText(one, 10, 5, "A", 0x1F);
  PutText(run, 10, 5, "ABC", 0x1F);        // one address, one SGR, three characters
  PutText(gap, 10, 5, "A", 0x1F);          // the same SGR twice over a gap: one
  PutText(gap, 20, 5, "B", 0x1F);          // more address and character, no SGR
  PutText(twoRuns, 10, 5, "A", 0x1F);      // a second attribute right after: its SGR
  PutText(twoRuns, 11, 5, "B", 0x1E);      // holds the foreground alone
  PutText(box, 10, 5, "\xC4", 0x1F);       // a box character is three bytes of UTF-8
  PutText(hidden, 10, 5, " ", 0x0F);       // a blank with a new foreground looks the same
  PutText(wrap, 80, 5, "A", 0x1F);         // the end of one row and the start of the
  PutText(wrap, 1, 6, "B", 0x1F);          // next are one run: no address between

  const size_t sgr = Cost(one) - Address(10, 5) - 1;
  EXPECT_EQ(sgr, std::string("\x1b[38;5;231;48;5;19m").size());
  EXPECT_EQ(Cost(run), Cost(one) + 2);
  EXPECT_EQ(Cost(gap), Cost(one) + Address(20, 5) + 1);
  EXPECT_EQ(Cost(twoRuns), Cost(one) + std::string("\x1b[38;5;227m").size() + 1);
  EXPECT_EQ(Cost(box), Cost(one) + 2);
  EXPECT_EQ(Cost(hidden), 0u);
  EXPECT_EQ(Cost(wrap), Address(80, 5) + sgr + 2);
  EXPECT_EQ(Cost(BlankScreen()), 0u);
}

TEST(IdealDiff, FirstFrameAndRepaintPaintEveryCell) {
  IdealDiff ideal(XtermProfile());
  Screen menu = BlankScreen();
  PutText(menu, 5, 2, "Install", 0x0E);
  size_t rows = 0;
  for (int row = 1; row <= kScreenRows; ++row) rows += Address(1, row);
  const size_t full = ideal.Repaint(menu.data());
  // 2000 characters, an address per row, and two SGRs: the first sets all,
  // the text's changes the foreground; the blanks after it fit that pen.
  EXPECT_EQ(full, 2000 + rows + std::string("\x1b[0;38;5;16;48;5;16m").size() +
                      std::string("\x1b[38;5;227m").size());
  // After a clear the cursor is home: the same, without the row addresses.
  EXPECT_EQ(ideal.Diff(nullptr, menu.data()), full - rows);
}

}  // namespace
}  // namespace vantor::bench

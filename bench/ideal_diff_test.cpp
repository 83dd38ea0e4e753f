// The measuring stick of the frame figures: what the ideal diff counts for
// small, known changes of a blank screen.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ideal_diff.h"
#include "platform/terminal/terminfo.h"

namespace vantor::bench {
namespace {

using Screen = std::array<uint8_t, kScreenBytes>;

TerminalProfile Xterm() {
  TerminalProfile p;
  p.colours = ColourDepth::Xterm256;
  p.glyphs = GlyphSet::Utf8;
  p.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  return p;
}

Screen Blank(uint8_t attribute = 0x07) {
  Screen s;
  for (int i = 0; i < kScreenBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = attribute;
  }
  return s;
}

void Put(Screen& s, int column, int row, const std::string& text, uint8_t attribute) {
  for (size_t k = 0; k < text.size(); ++k) {
    int cell = (row - 1) * kScreenColumns + column - 1 + static_cast<int>(k);
    s[2 * cell] = static_cast<uint8_t>(text[k]);
    s[2 * cell + 1] = attribute;
  }
}

size_t Address(int column, int row) { return FormatCapability(Xterm().cursorAddress, row - 1, column - 1).size(); }

// The cost of one change of a blank screen the terminal already shows.
size_t Cost(const Screen& after) {
  IdealDiff ideal(Xterm());
  const Screen before = Blank();
  ideal.Diff(nullptr, before.data());  // the pen as the painted blank screen leaves it
  return ideal.Diff(before.data(), after.data());
}

TEST(IdealDiff, CountsCharactersRunsAndGaps) {
  Screen one = Blank(), run = Blank(), gap = Blank(), twoRuns = Blank(), box = Blank(),
         hidden = Blank(), wrap = Blank();
  Put(one, 10, 5, "A", 0x1F);
  Put(run, 10, 5, "ABC", 0x1F);                // one address, one SGR, three characters
  Put(gap, 10, 5, "A", 0x1F);                  // the same SGR twice over a gap: one
  Put(gap, 20, 5, "B", 0x1F);                  // more address and character, no SGR
  Put(twoRuns, 10, 5, "A", 0x1F);              // a second attribute right after: its SGR
  Put(twoRuns, 11, 5, "B", 0x1E);              // holds the foreground alone
  Put(box, 10, 5, "\xC4", 0x1F);               // a box character is three bytes of UTF-8
  Put(hidden, 10, 5, " ", 0x0F);               // a blank with a new foreground looks the same
  Put(wrap, 80, 5, "A", 0x1F);                 // the end of one row and the start of the
  Put(wrap, 1, 6, "B", 0x1F);                  // next are one run: no address between

  const size_t sgr = Cost(one) - Address(10, 5) - 1;
  EXPECT_EQ(sgr, std::string("\x1b[38;5;231;48;5;19m").size());
  EXPECT_EQ(Cost(run), Cost(one) + 2);
  EXPECT_EQ(Cost(gap), Cost(one) + Address(20, 5) + 1);
  EXPECT_EQ(Cost(twoRuns), Cost(one) + std::string("\x1b[38;5;227m").size() + 1);
  EXPECT_EQ(Cost(box), Cost(one) + 2);
  EXPECT_EQ(Cost(hidden), 0u);
  EXPECT_EQ(Cost(wrap), Address(80, 5) + sgr + 2);
  EXPECT_EQ(Cost(Blank()), 0u);
}

TEST(IdealDiff, FirstFrameAndRepaintPaintEveryCell) {
  IdealDiff ideal(Xterm());
  Screen menu = Blank();
  Put(menu, 5, 2, "Install", 0x0E);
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

// The screen presenter: its frames are played into a small model of an
// 80x25 terminal, which must then show the virtual screen; and its bytes are
// held to what a frame needs.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "platform/pc/cp437.h"
#include "platform/pc/palette.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminfo.h"
#include "screen_builders.h"
#include "terminal_model.h"

namespace vantor {
namespace {

using testing::BlankScreen;
using testing::PutText;
using testing::Screen;
using testing::ScreenMismatch;
using testing::TerminalModel;
using testing::Utf8Of;
using testing::XtermProfile;

// A VT100-like one: no colour, attributes set one capability at a time,
// line drawing through shift out / shift in, no cursor shape, no erasing of
// characters and no back-colour erase.
TerminalProfile Vt100Profile(GlyphSet glyphs) {
  TerminalProfile p = XtermProfile(ColourDepth::Monochrome, glyphs);
  p.columnAddress = p.rowAddress = p.cursorShape = p.cursorShapeReset = "";
  p.eraseCharacters = "";
  p.backColourErase = false;
  p.resetAttributes = "\x1b[m\x0f";
  p.ansiAttributes = false;
  p.enableLineDrawing = "\x1b(B\x1b)0";  // the line-drawing set as G1
  p.enterLineDrawing = "\x0e";
  p.exitLineDrawing = "\x0f";
  return p;
}

// The defaults menu, roughly: a title, eight items with one highlighted,
// a help line, the rest blank.
Screen MenuScreen(int highlighted) {
  Screen s = BlankScreen();
  PutText(s, 5, 2, " VANTOR 1.7 - Install Brisko version 3.1H program defaults...", 0x1F);
  const char* labels[] = {"Default Sort Choice", "Default File Mask", "ARChive utility",
                          "Check Snow on CGA",   "Direct Screen Writes", "Confirm Exit",
                          "Colors",              "Exit"};
  for (int item = 1; item <= 8; ++item) {
    std::string label = std::string(" ") + labels[item - 1];
    label.resize(23, item <= 6 ? '.' : ' ');
    label += ' ';
    PutText(s, 5, item + 3, label, item == highlighted ? 0x70 : 0x07);
    if (item <= 6) PutText(s, 29, item + 3, " = by Name     ", item == highlighted ? 0x0E : 0x07);
  }
  PutText(s, 5, 13, " Use cursor keys to select, then <Enter> to change.  <ESC> to exit.", 0x0E);
  return s;
}

// A presenter and the terminal it draws on, started as the host starts it.
// Whatever the model does not understand fails the test.
struct Painted {
  ScreenPresenter presenter;
  TerminalModel shown;
  std::string out;
  explicit Painted(const TerminalProfile& p)
      : presenter(p), shown(p.wrapsImmediately, p.backColourErase) {
    presenter.Clear(out);
    Show();
  }
  // One frame; returns its bytes.
  const std::string& Frame(const Screen& s, int column = 1, int row = 1, bool visible = false) {
    out.clear();
    presenter.Frame(s.data(), column, row, visible, out);
    Show();
    return out;
  }

 private:
  void Show() {
    size_t known = shown.errors().size();
    shown.Feed(out);
    for (size_t i = known; i < shown.errors().size(); ++i) ADD_FAILURE() << shown.errors()[i];
  }
};

// ---------------------------------------------------------------------------

struct NamedProfile {
  const char* name;
  TerminalProfile profile;
};

std::vector<NamedProfile> AllProfiles() {
  TerminalProfile immediate = XtermProfile(ColourDepth::Ansi16, GlyphSet::Utf8);
  immediate.wrapsImmediately = true;
  TerminalProfile noBce = XtermProfile(ColourDepth::Ansi16, GlyphSet::Utf8);  // as tmux's entry
  noBce.backColourErase = false;
  noBce.eraseCharacters = "";
  TerminalProfile clearOnly = XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8);
  clearOnly.clearLineEnd = clearOnly.eraseCharacters = "";
  return {
      {"256 colours", XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8)},
      {"truecolour", XtermProfile(ColourDepth::TrueColour, GlyphSet::Utf8)},
      {"16 colours", XtermProfile(ColourDepth::Ansi16, GlyphSet::Utf8)},
      {"8 colours", XtermProfile(ColourDepth::Ansi8, GlyphSet::Utf8)},
      {"monochrome", XtermProfile(ColourDepth::Monochrome, GlyphSet::Utf8)},
      {"16 colours, line drawing", XtermProfile(ColourDepth::Ansi16, GlyphSet::LineDrawing)},
      {"vt100, line drawing", Vt100Profile(GlyphSet::LineDrawing)},
      {"vt100, ascii", Vt100Profile(GlyphSet::Ascii)},
      {"immediate wrap", immediate},
      {"16 colours, no back-colour erase", noBce},
      {"256 colours, clear only", clearOnly},
  };
}

// Random changes of every kind, frame after frame: the terminal must show
// each screen exactly, with the cursor where the virtual one is. Runs of
// blanks and new, mostly blank screens bring in the erase operations; the
// model fills erased cells as the profile says a terminal does, so an erase
// where the terminal would fill with another look shows as a wrong cell.
TEST(ScreenPresenter, KeepsTheTerminalInStepWithTheScreen) {
  const uint8_t chars[] = {'a', 'Q', '7', ' ', ' ', 0, 255, 179, 196, 218, 221, 222, 130, 1, 176, '_'};
  const uint8_t attrs[] = {0x07, 0x0E, 0x1F, 0x70, 0x00, 0x08, 0x88, 0xF0,
                           0x01, 0x9E, 0x4F, 0x0F, 0x78, 0x17, 0x71};
  for (const NamedProfile& np : AllProfiles()) {
    SCOPED_TRACE(np.name);
    Painted t(np.profile);
    Screen s = BlankScreen();
    std::mt19937 random(1234);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int frame = 0; frame < 120; ++frame) {
      int kind = pick(7);
      int column = 1 + pick(kScreenColumns), row = 1 + pick(kScreenRows);
      uint8_t attr = attrs[pick(sizeof attrs)];
      if (kind == 0) {  // scattered cells
        for (int k = pick(30); k >= 0; --k) {
          int i = pick(kScreenColumns * kScreenRows) * 2;
          s[i] = chars[pick(sizeof chars)];
          s[i + 1] = attrs[pick(sizeof attrs)];
        }
      } else if (kind == 1) {  // a run of text, wrapping on
        for (int k = pick(200); k >= 0; --k) {
          int i = (((row - 1) * kScreenColumns + column - 1 + k) % (kScreenColumns * kScreenRows)) * 2;
          s[i] = chars[pick(sizeof chars)];
          s[i + 1] = attr;
        }
      } else if (kind == 2) {  // scroll up one row
        std::memmove(s.data(), s.data() + kScreenColumns * 2, kScreenBytes - kScreenColumns * 2);
        for (int c = 1; c <= kScreenColumns; ++c) PutText(s, c, kScreenRows, " ", attr);
      } else if (kind == 3) {
        s = MenuScreen(1 + pick(8));
      } else if (kind == 4) {  // blanks from a cell on, often to the end of its row or beyond
        int length = pick(2) == 0 ? kScreenColumns - column + 1 + pick(2) : 1 + pick(120);
        for (int k = 0; k < length; ++k) {
          int i = (((row - 1) * kScreenColumns + column - 1 + k) % (kScreenColumns * kScreenRows)) * 2;
          s[i] = pick(4) == 0 ? 0 : ' ';
          s[i + 1] = attr;
        }
      } else if (kind == 5) {  // a new screen: blank in one attribute, a few lines of text
        s = BlankScreen(attr);
        for (int k = pick(6); k >= 0; --k)
          PutText(s, 1 + pick(40), 1 + pick(kScreenRows), "Some text", attrs[pick(sizeof attrs)]);
      } else {  // one cell
        s[((row - 1) * kScreenColumns + column - 1) * 2] = chars[pick(sizeof chars)];
      }
      bool visible = pick(2) == 0;
      int cursorColumn = 1 + pick(kScreenColumns), cursorRow = 1 + pick(kScreenRows);
      t.Frame(s, cursorColumn, cursorRow, visible);
      std::string wrong = ScreenMismatch(t.shown, s.data(), np.profile);
      ASSERT_EQ(wrong, "") << "frame " << frame;
      ASSERT_EQ(t.shown.scrolls(), 0) << "frame " << frame;
      if (visible || np.profile.hideCursor.empty()) {
        ASSERT_EQ(t.shown.column(), cursorColumn) << "frame " << frame;
        ASSERT_EQ(t.shown.row(), cursorRow) << "frame " << frame;
      }
      ASSERT_EQ(t.shown.cursorVisible(), visible) << "frame " << frame;
    }
    // The erase operations were used beyond the clear at the start, except
    // where the terminal would fill erased cells with its default colours.
    const TerminalProfile& p = np.profile;
    if (p.backColourErase || p.colours == ColourDepth::Monochrome)
      EXPECT_GT(t.shown.erased(), kScreenColumns * kScreenRows);
    else
      EXPECT_EQ(t.shown.erased(), kScreenColumns * kScreenRows);
  }
}

TEST(ScreenPresenter, SendsNothingWhenNothingShowsDifferently) {
  Painted t(XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8));
  Screen s = MenuScreen(2);
  t.Frame(s);
  EXPECT_EQ(t.Frame(s), "");
  // Blanks show only their background: a new foreground changes nothing.
  for (int column = 1; column <= kScreenColumns; ++column) PutText(s, column, 20, " ", 0x0F);
  EXPECT_EQ(t.Frame(s), "");
  // The cursor, hidden, is not moved; shown, it is moved once.
  EXPECT_EQ(t.Frame(s, 10, 10, false), "");
  EXPECT_EQ(t.Frame(s, 10, 10, true), "\x1b[10;10H\x1b[?12l\x1b[?25h\x1b[3 q");
  EXPECT_EQ(t.Frame(s, 10, 10, true), "");
}

TEST(ScreenPresenter, SendsOnlyTheChangeWithTheCheapestMoves) {
  Painted t(XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8));
  Screen s = BlankScreen(0x0E);
  PutText(s, 1, 5, "abcdefghijklmnopqrstuvwxyz", 0x0E);
  t.Frame(s);

  PutText(s, 40, 13, "X", 0x0E);  // one cell: an address and the character
  EXPECT_EQ(t.Frame(s), "\x1b[13;40HX");
  PutText(s, 41, 13, "Y", 0x1E);  // next to the cursor: no move, only the background
  EXPECT_EQ(t.Frame(s), "\x1b[48;5;19mY");

  PutText(s, 3, 5, "C", 0x0E);  // a short gap is sent again rather than jumped
  PutText(s, 6, 5, "F", 0x0E);
  EXPECT_EQ(t.Frame(s), "\x1b[5;3H\x1b[48;5;16mCdeF");
  PutText(s, 7, 5, "G", 0x0E);  // right after the last cell written
  PutText(s, 20, 5, "T", 0x0E);  // a long gap on the same row: a column address
  EXPECT_EQ(t.Frame(s), "G\x1b[20GT");
  PutText(s, 1, 6, "!", 0x0E);  // start of the next row: line feed, carriage return
  EXPECT_EQ(t.Frame(s), "\n\r!");
  PutText(s, 3, 7, "+", 0x0E);  // then the cursor shown just left of where it stands
  EXPECT_EQ(t.Frame(s, 3, 7, true), "\n\x1b[C+\b\x1b[?12l\x1b[?25h\x1b[3 q");
}

// Blanks are erased where that is shorter than writing them and the
// terminal fills erased cells with exactly that blank; else written.
TEST(ScreenPresenter, ErasesBlanksWhereThatIsShorterAndExact) {
  const TerminalProfile colour = XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8);
  const TerminalProfile mono = XtermProfile(ColourDepth::Monochrome, GlyphSet::Utf8);
  TerminalProfile noBce = XtermProfile(ColourDepth::Ansi16, GlyphSet::Utf8);
  noBce.backColourErase = false;
  const std::string seventy(70, ' ');
  const std::string back = "\r\x1b[11G";  // from just past row 3 to column 11
  struct Case {
    const char* name;
    TerminalProfile profile;
    uint8_t textAttribute;  // row 3, columns 1 to 80, on a blank screen in 0x07
    int from, to;           // then these columns become blanks
    uint8_t blankAttribute;
    std::string sent;
  } cases[] = {
      {"rest of the row", colour, 0x07, 11, 80, 0x07, back + "\x1b[K"},
      {"inside the row", colour, 0x07, 11, 40, 0x07, back + "\x1b[30X"},
      {"a short run", colour, 0x07, 11, 13, 0x07, back + "   "},
      {"another background", colour, 0x07, 11, 80, 0x17, back + "\x1b[48;5;19m\x1b[K"},
      {"no back-colour erase", noBce, 0x07, 11, 80, 0x07, "\x1b[3;11H" + seventy},
      {"monochrome, plain", mono, 0x0F, 11, 80, 0x07, back + "\x1b[K"},
      {"monochrome, out of reverse", mono, 0x70, 11, 80, 0x07, back + "\x1b[0m\x1b[K"},
      {"monochrome, reverse blanks", mono, 0x07, 11, 80, 0x70, back + "\x1b[7m" + seventy},
      {"monochrome, underlined blanks", mono, 0x07, 11, 80, 0x01, back + "\x1b[4m" + seventy},
      {"vt100", Vt100Profile(GlyphSet::Ascii), 0x07, 11, 80, 0x07, "\r\x1b[10C\x1b[K"},
  };
  for (const Case& c : cases) {
    Painted t(c.profile);
    Screen s = BlankScreen();
    PutText(s, 1, 3, std::string(kScreenColumns, 'x'), c.textAttribute);
    t.Frame(s, 1, 3);
    for (int column = c.from; column <= c.to; ++column) PutText(s, column, 3, " ", c.blankAttribute);
    EXPECT_EQ(t.Frame(s, 1, 3), c.sent) << c.name;
    EXPECT_EQ(ScreenMismatch(t.shown, s.data(), c.profile), "") << c.name;
  }
}

// A mostly blank screen in place of a full one: cleared in its most common
// blank, then painted; the bottom-right cell, which a terminal that wraps at
// once cannot be written, is reached by erasing.
TEST(ScreenPresenter, ClearsToTheMostCommonBlank) {
  TerminalProfile immediate = XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8);
  immediate.wrapsImmediately = true;
  Painted t(immediate);
  Screen full = BlankScreen();
  for (int i = 0; i < kScreenBytes; i += 2) full[i] = 'x';
  t.Frame(full);
  Screen menu = BlankScreen(0x17);
  PutText(menu, 5, 2, "Title", 0x1F);
  EXPECT_EQ(t.Frame(menu), "\x1b[38;5;231;48;5;19m\x1b[H\x1b[2J\n\x1b[5GTitle");
  EXPECT_EQ(ScreenMismatch(t.shown, menu.data(), immediate), "");
  EXPECT_EQ(t.shown.At(kScreenColumns, kScreenRows).bg, testing::ColourCode(ColourDepth::Xterm256, 1));

  PutText(menu, kScreenColumns, kScreenRows, " ", 0x47);  // that cell alone, in red
  t.Frame(menu);
  EXPECT_EQ(t.shown.At(kScreenColumns, kScreenRows).bg, testing::ColourCode(ColourDepth::Xterm256, 4));
  EXPECT_EQ(t.shown.scrolls(), 0);
}

// Bytes against the ideal: the changed characters, one colour change per
// run of one attribute and one cursor address per gap between changes.
TEST(ScreenPresenter, StaysWithinTheIdealBudget) {
  TerminalProfile p = XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8);
  auto ideal = [&p](const Screen& before, const Screen& after, bool known) {
    size_t bytes = 0;
    int lastChanged = -2, lastAttr = -1;
    for (int cell = 0; cell < kScreenColumns * kScreenRows; ++cell) {
      uint8_t ch = after[cell * 2], attr = after[cell * 2 + 1];
      if (known && ch == before[cell * 2] && attr == before[cell * 2 + 1]) continue;
      bytes += Utf8Of(ch).size();
      if (attr != lastAttr) bytes += std::string("\x1b[38;5;227;48;5;16m").size();
      if (cell != lastChanged + 1)
        bytes += FormatCapability(p.cursorAddress, cell / kScreenColumns, cell % kScreenColumns).size();
      lastChanged = cell;
      lastAttr = attr;
    }
    return bytes;
  };
  Painted t(p);
  Screen blank = BlankScreen(), menu = MenuScreen(1), next = MenuScreen(2), one = next;
  PutText(one, 30, 5, "X", 0x0E);
  struct Step {
    const char* name;
    const Screen& before;
    const Screen& after;
    bool known;
  } steps[] = {{"first full frame", blank, menu, false},
               {"menu bar moved", menu, next, true},
               {"one cell", next, one, true}};
  for (const Step& step : steps) {
    size_t sent = t.Frame(step.after).size();
    size_t best = ideal(step.before, step.after, step.known);
    std::cout << step.name << ": " << sent << " bytes, ideal " << best << "\n";
    EXPECT_LE(sent * 10, best * 12) << step.name;
  }
}

// The first attribute change of a painted screen of 'X's in one attribute,
// from a pen not known (or, with `afterReset`, from the reset at the start).
std::string FirstStyle(const TerminalProfile& p, uint8_t attribute, bool afterReset = false) {
  Painted t(p);
  if (!afterReset) t.presenter.Invalidate();
  Screen s = BlankScreen(attribute);
  for (int i = 0; i < kScreenBytes; i += 2) s[i] = 'X';
  std::string out = t.Frame(s);
  if (out.starts_with("\x1b[1;1H")) out.erase(0, 6);  // the cursor is not known either
  return out.substr(0, out.find('X'));
}

TEST(ScreenPresenter, TranslatesAttributesForEachKindOfTerminal) {
  TerminalProfile vt100 = Vt100Profile(GlyphSet::Ascii);
  struct Case {
    ColourDepth depth;
    uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {ColourDepth::Xterm256, 0x0E, "\x1b[0;38;5;227;48;5;16m"},   // yellow on black
      {ColourDepth::Xterm256, 0x06, "\x1b[0;38;5;130;48;5;16m"},   // brown
      {ColourDepth::Xterm256, 0x17, "\x1b[0;38;5;248;48;5;19m"},   // light grey on blue
      {ColourDepth::TrueColour, 0x0E, "\x1b[0;38;2;255;255;85;48;2;0;0;0m"},
      {ColourDepth::TrueColour, 0x46, "\x1b[0;38;2;170;85;0;48;2;170;0;0m"},
      {ColourDepth::Ansi16, 0x14, "\x1b[0;31;44m"},                 // red on blue: ANSI order
      {ColourDepth::Ansi16, 0x19, "\x1b[0;94;44m"},                 // light blue
      {ColourDepth::Ansi16, 0xCE, "\x1b[0;93;41;5m"},               // bit 7 blinks, no bright background
      {ColourDepth::Ansi8, 0x0E, "\x1b[0;33;1;40m"},                // bright as bold
      {ColourDepth::Ansi8, 0x62, "\x1b[0;32;43m"},
      {ColourDepth::Monochrome, 0x07, "\x1b[0m"},
      {ColourDepth::Monochrome, 0x0F, "\x1b[0;1m"},
      {ColourDepth::Monochrome, 0x70, "\x1b[0;7m"},
      {ColourDepth::Monochrome, 0xF0, "\x1b[0;5;7m"},
      {ColourDepth::Monochrome, 0x01, "\x1b[0;4m"},
      {ColourDepth::Monochrome, 0x09, "\x1b[0;1;4m"},
      {ColourDepth::Monochrome, 0x17, "\x1b[0m"},                   // other backgrounds: normal
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstStyle(XtermProfile(c.depth, GlyphSet::Utf8), c.attribute), c.sgr)
        << "attribute " << int{c.attribute};
  // One capability at a time where SGR cannot be combined.
  EXPECT_EQ(FirstStyle(vt100, 0xF0), "\x1b[m\x0f\x1b[5m\x1b[7m");
  // After the reset at the start a monochrome pen is known: attributes are only added.
  EXPECT_EQ(FirstStyle(XtermProfile(ColourDepth::Monochrome, GlyphSet::Utf8), 0x0F, true),
            "\x1b[1m");
}

TEST(ScreenPresenter, MonochromeHidesTheInvisibleAttributes) {
  for (uint8_t attribute : {0x00, 0x08, 0x80, 0x88}) {
    Painted t(XtermProfile(ColourDepth::Monochrome, GlyphSet::Utf8));
    Screen s = BlankScreen();
    PutText(s, 1, 1, "secret", attribute);
    t.Frame(s);
    EXPECT_EQ(t.shown.RowText(1).substr(0, 6), "      ") << int{attribute};
  }
}

TEST(ScreenPresenter, ShowsPcCharactersInTheTerminalsCharacterSet) {
  const std::string box = "\xb3\xbf\xc0\xc4\xd9\xda\xdd\xde";  // 179 191 192 196 217 218 221 222
  struct Case {
    const char* name;
    TerminalProfile profile;
    std::string text;  // what row 1 shows
    bool lineDrawing;
  } cases[] = {
      {"utf-8", XtermProfile(ColourDepth::Ansi16, GlyphSet::Utf8),
       "\u2502\u2510\u2514\u2500\u2518\u250c\u258c\u2590", false},
      {"line drawing", XtermProfile(ColourDepth::Ansi16, GlyphSet::LineDrawing), "xkmqjlxx", true},
      {"ascii", XtermProfile(ColourDepth::Ansi16, GlyphSet::Ascii), "|++-++||", false},
  };
  for (const Case& c : cases) {
    Painted t(c.profile);
    Screen s = BlankScreen();
    PutText(s, 1, 1, box, 0x07);
    PutText(s, 1, 2, "\x82\x9c\xe0\xfb\x01", 0x07);  // é £ α √ ☺
    t.Frame(s);
    EXPECT_EQ(t.shown.RowText(1).substr(0, c.text.size()), c.text) << c.name;
    EXPECT_EQ(t.shown.At(1, 1).lineDrawing, c.lineDrawing) << c.name;
    EXPECT_FALSE(t.shown.At(9, 1).lineDrawing) << c.name;
    if (c.profile.glyphs != GlyphSet::Utf8) {
      EXPECT_EQ(t.shown.RowText(2).substr(0, 5), "eLav?") << c.name;
    }
  }
  // A box character in a short gap between changes keeps its character set.
  {
    Painted t(XtermProfile(ColourDepth::Ansi16, GlyphSet::LineDrawing));
    Screen s = BlankScreen();
    PutText(s, 1, 1, "a\xb3" "b", 0x07);
    t.Frame(s);
    PutText(s, 1, 1, "c", 0x07);
    PutText(s, 3, 1, "d", 0x07);
    t.Frame(s);
    EXPECT_EQ(t.shown.RowText(1).substr(0, 3), "cxd");
    EXPECT_TRUE(t.shown.At(2, 1).lineDrawing);
    EXPECT_FALSE(t.shown.At(3, 1).lineDrawing);
  }
  // Nothing outside ASCII reaches a terminal without UTF-8, whatever is on screen.
  for (GlyphSet glyphs : {GlyphSet::LineDrawing, GlyphSet::Ascii}) {
    ScreenPresenter presenter(XtermProfile(ColourDepth::Ansi16, glyphs));
    Screen s = BlankScreen();
    for (int i = 0; i < 256; ++i) s[i * 2] = static_cast<uint8_t>(i);
    std::string out;
    presenter.Frame(s.data(), 1, 1, false, out);
    for (char ch : out) ASSERT_LT(static_cast<uint8_t>(ch), 0x80);
  }
}

TEST(ScreenPresenter, CursorShapeOnlyWhereTheTerminalHasIt) {
  Painted shaped(XtermProfile(ColourDepth::Ansi16, GlyphSet::Utf8));
  shaped.Frame(BlankScreen(), 5, 5, true);
  EXPECT_EQ(shaped.shown.shape(), 3);  // blinking underline, as on the PC
  Painted plain(Vt100Profile(GlyphSet::Ascii));
  EXPECT_EQ(plain.Frame(BlankScreen(), 5, 5, true).find(" q"), std::string::npos);
}

// Given back, the terminal shows the screen's text in its own colours on its
// own background, with the keypad and the mouse as found and the shell on
// the next line; a blank row at the bottom is not written at all.
TEST(ScreenPresenter, GivesTheScreenBackAsTextInTheTerminalsOwnColours) {
  for (TerminalProfile p : {XtermProfile(ColourDepth::Xterm256, GlyphSet::Utf8),
                            XtermProfile(ColourDepth::Ansi16, GlyphSet::LineDrawing),
                            Vt100Profile(GlyphSet::Ascii)}) {
    p.keypadTransmit = "\x1b[?1h\x1b=";
    p.keypadLocal = "\x1b[?1l\x1b>";
    p.mouseOn = "\x1b[?1000h\x1b[?1006h";
    p.mouseOff = "\x1b[?1006l\x1b[?1000l";
    Painted t(p);
    Screen s = MenuScreen(1);
    PutText(s, 1, 20, "^C \xc4\xb3", 0x4E);
    t.Frame(s, 48, 20, true);
    EXPECT_TRUE(t.shown.keypadTransmit());
    EXPECT_TRUE(t.shown.mouseReported() && t.shown.mouseSgr());
    std::string out;
    t.presenter.GiveBack(s.data(), 48, 20, out);
    t.shown.Feed(out);
    EXPECT_EQ(t.shown.errors(), std::vector<std::string>{});
    EXPECT_EQ(t.shown.FirstCellNotPlain(), "");
    EXPECT_EQ(t.shown.RowText(2).substr(0, 20), "     VANTOR 1.7 - In");
    EXPECT_EQ(t.shown.RowText(4).substr(4, 20), " Default Sort Choice");
    if (p.glyphs == GlyphSet::Utf8) {
      EXPECT_EQ(t.shown.RowText(20).substr(0, 9), "^C \u2500\u2502");
    }
    EXPECT_EQ(t.shown.row(), 21);
    EXPECT_EQ(t.shown.column(), 1);
    EXPECT_TRUE(t.shown.keypadLocal());
    EXPECT_FALSE(t.shown.mouseReported() || t.shown.mouseSgr());
    EXPECT_TRUE(t.shown.cursorVisible());
  }
}

TEST(ScreenPresenter, PlainTextEndsWithTheLastRowThatHasText) {
  const struct {
    bool wrapsImmediately;
    std::string text;
  } cases[] = {
      {false, "  Runtime error 002 -\r\n\r\n" + std::string(80, 'x') + "\r\ny"},
      // Writing the 80th column already went to the next row.
      {true, "  Runtime error 002 -\r\n\r\n" + std::string(80, 'x') + "y"},
  };
  for (const auto& c : cases) {
    TerminalProfile p = XtermProfile(ColourDepth::Ansi16, GlyphSet::Ascii);
    p.wrapsImmediately = c.wrapsImmediately;
    ScreenPresenter presenter(p);
    Screen s = BlankScreen();
    PutText(s, 3, 1, "Runtime error 002 \xc4", 0x4F);
    PutText(s, 1, 3, std::string(80, 'x'), 0x07);
    PutText(s, 1, 4, "y", 0x07);
    EXPECT_EQ(presenter.PlainText(s.data()), c.text);
  }
}

}  // namespace
}  // namespace vantor

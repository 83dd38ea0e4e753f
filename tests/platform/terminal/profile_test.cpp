// What the presenter is told about real terminals, read from the machine's
// terminfo descriptions and the environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/profile.h"
#include "platform/terminal/terminfo.h"

namespace vantor {
namespace {

struct Case {
  const char* term;
  const char* colorTerm;
  bool noColour;
  bool utf8;
  ColourDepth colours;
  GlyphSet glyphs;
  bool shapesCursor;
  bool backColourErase;  // and erases characters (the two come together in these entries)
};

TEST(TerminalProfile, FollowsTheDescriptionAndTheEnvironment) {
  const Case cases[] = {
      // term                    COLORTERM    NO_COLOR utf8   colours                    glyphs                 shape  bce
      {"xterm-256color",         "",          false,   true,  ColourDepth::Xterm256,     GlyphSet::Utf8,        true,  true},
      {"xterm-256color",         "truecolor", false,   true,  ColourDepth::TrueColour,   GlyphSet::Utf8,        true,  true},
      {"tmux-256color",          "24bit",     false,   true,  ColourDepth::TrueColour,   GlyphSet::Utf8,        true,  false},
      {"xterm-256color",         "truecolor", true,    true,  ColourDepth::Monochrome,   GlyphSet::Utf8,        true,  true},
      {"xterm",                  "",          false,   false, ColourDepth::Ansi8,        GlyphSet::LineDrawing, true,  true},
      {"xterm-color",            "",          false,   true,  ColourDepth::Ansi8,        GlyphSet::Utf8,        true,  false},
      {"rxvt-unicode-256color",  "",          false,   true,  ColourDepth::Xterm256,     GlyphSet::Utf8,        false, true},
      {"linux",                  "",          false,   false, ColourDepth::Ansi8,        GlyphSet::LineDrawing, false, true},
      {"screen",                 "",          false,   true,  ColourDepth::Ansi8,        GlyphSet::Utf8,        false, false},
      {"vt100",                  "",          false,   false, ColourDepth::Monochrome,   GlyphSet::LineDrawing, false, false},
      {"xterm-mono",             "truecolor", false,   true,  ColourDepth::Monochrome,   GlyphSet::Utf8,        true,  false},
  };
  int fd = open("/dev/null", O_WRONLY);
  for (const Case& c : cases) {
    if (!LoadTerminfo(fd, c.term)) {
      ADD_FAILURE() << "no terminfo entry for " << c.term;
      continue;
    }
    TerminalProfile p = ReadTerminalProfile({c.term, c.colorTerm, c.noColour, c.utf8});
    UnloadTerminfo();
    EXPECT_EQ(p.colours, c.colours) << c.term;
    EXPECT_EQ(p.glyphs, c.glyphs) << c.term;
    EXPECT_EQ(!p.cursorShape.empty(), c.shapesCursor) << c.term;
    EXPECT_EQ(p.cursorShape.empty(), p.cursorShapeReset.empty()) << c.term;  // a shape is undone
    EXPECT_EQ(p.cursorAddress, "\x1b[%i%p1%d;%p2%dH") << c.term;  // vt100's padding removed
    EXPECT_TRUE(p.ansiAttributes) << c.term;
    EXPECT_FALSE(p.wrapsImmediately) << c.term;
    EXPECT_EQ(p.clearLineEnd, "\x1b[K") << c.term;  // vt100's padding removed
    EXPECT_EQ(p.backColourErase, c.backColourErase) << c.term;
    EXPECT_EQ(p.eraseCharacters, c.backColourErase ? "\x1b[%p1%dX" : "") << c.term;
  }
  // A terminal without cursor addressing: the host refuses it.
  ASSERT_TRUE(LoadTerminfo(fd, "dumb"));
  EXPECT_EQ(ReadTerminalProfile({"dumb", "", false, true}).cursorAddress, "");
  UnloadTerminfo();
  EXPECT_FALSE(LoadTerminfo(fd, "no-such-terminal"));
  close(fd);
}

// Capabilities that take a string where numbers are filled in count as
// absent: formatting them would read a number as an address. Without cursor
// addressing the host refuses the terminal instead of crashing.
TEST(TerminalProfile, CapabilitiesThatTakeStringsCountAsAbsent) {
  const struct {
    const char* capability;
    bool string;
  } forms[] = {
      {"\\E[%i%p1%d;%p2%dH", false}, {"\\E[%p1%sH", true},   {"\\E[%p1%lX", true},
      {"\\E[%p1%:-5sX", true},       {"\\E[%p1%10.2sX", true}, {"100%%s%p1%d", false},
      {"\\E[%p1%02dG", false},     {"\\E[%p1% lG", true},   {"\\E[%p1%-3lG", true},
      // A % that ends a run of flags is read again: it may begin a %l.
      {"%-1%lG", true},              {"%:%sX", true},
      // The library takes a ':' among the flags, not only before them.
      {"%p1%2:-3sd", true},          {"%p1%2:-3dd", false},
  };
  for (const auto& form : forms) {
    std::string text;
    for (const char* c = form.capability; *c; ++c) text += c[0] == '\\' && c[1] == 'E' ? (++c, '\x1b') : *c;
    EXPECT_EQ(TakesStringParameters(text), form.string) << form.capability;
  }

  char directory[] = "/tmp/vantor-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string source = std::string(directory) + "/odd.src";
  FILE* f = std::fopen(source.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("odd-strings|cup and ech that take strings,\n"
             "  am, xenl, cols#80, lines#25, colors#8,\n"
             "  clear=\\E[H\\E[2J, cup=\\E[%p1%s;%p2%sH, ech=\\E[%p1%sX, hpa=\\E[%p1%lG,\n"
             "  vpa=\\E[%i%p1%dd, el=\\E[K, sgr0=\\E[m, setaf=\\E[3%p1%dm,\n"
             "odd-ech|only ech takes a string,\n"
             "  use=odd-strings, cup=\\E[%i%p1%d;%p2%dH,\n", f);
  std::fclose(f);
  const std::string compile = std::string("tic -x -o ") + directory + " " + source + " 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  setenv("TERMINFO", directory, 1);
  int fd = open("/dev/null", O_WRONLY);
  ASSERT_TRUE(LoadTerminfo(fd, "odd-strings"));
  TerminalProfile odd = ReadTerminalProfile({"odd-strings", "", false, true});
  UnloadTerminfo();
  EXPECT_EQ(odd.cursorAddress, "");
  EXPECT_EQ(odd.eraseCharacters, "");
  EXPECT_EQ(odd.columnAddress, "");
  EXPECT_EQ(odd.rowAddress, "\x1b[%i%p1%dd");
  ASSERT_TRUE(LoadTerminfo(fd, "odd-ech"));
  TerminalProfile oddEch = ReadTerminalProfile({"odd-ech", "", false, true});
  UnloadTerminfo();
  EXPECT_EQ(oddEch.cursorAddress, "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(oddEch.eraseCharacters, "");
  EXPECT_EQ(FormatCapability("\x1b[%p1%sX", 3), "");  // never formatted
  close(fd);
  unsetenv("TERMINFO");
  std::system((std::string("rm -rf ") + directory).c_str());
}

// A template gives what the library's formatting gives, for every cell;
// forms it cannot hold are formatted by the library.
TEST(CapabilityTemplate, FillsInAsTheLibraryFormats) {
  const struct {
    const char* capability;
    int parameters;
    bool templated;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 2, true},          // xterm, VT100
      {"\x1b[%i%p2%d;%p1%dH", 2, true},          // the column first
      {"\x1b[%p1%{1}%+%d;%p2%{1}%+%dH", 2, true},  // the offset as arithmetic
      {"\x1b[1%p1%dX", 1, false},                // a digit before the number
      {"\x1b[%i%p1%02d;%p2%02dH", 2, false},     // padded numbers
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", 2, false},  // VT52: characters, not numbers
      {"\x1b[%p1%dX$<5>", 1, true},              // padding removed
      {"\x1b&a%p1%dy%p2%dC", 2, true},           // another order of text
      {"\x1b[%i%p1%dG", 1, true},
      {"", 2, false},
  };
  for (const auto& c : cases) {
    const CapabilityTemplate t(c.capability, c.parameters);
    EXPECT_EQ(t.templated(), c.templated) << c.capability;
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        ASSERT_EQ(t.Filled(row, column), FormatCapability(c.capability, row, column))
            << c.capability << " at " << row << "," << column;
  }
}

}  // namespace
}  // namespace vantor

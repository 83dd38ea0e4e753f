// What the presenter is told about real terminals, read from the machine's
// terminfo descriptions and the environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace
}  // namespace vantor

// The virtual text console and the drawing helpers: cells, attributes,
// cursor, wrap, scroll, the colour roles and the save stack.
#include <gtest/gtest.h>

#include "console/helpers.h"
#include "console/save_stack.h"
#include "state/colours.h"
#include "state/run_flags.h"
#include "platform/pc/console.h"
#include "run_harness.h"

namespace vantor {
namespace {

using testing::FreshConsole;
using testing::RowBytes;

// Three checks share one screen: the "d" that the first leaves in row 2 shows at the end that the
// scroll moved the whole screen and not just the bottom rows.
TEST(Console, WriteTextPadsWrapsAndScrolls) {
  FreshConsole("");
  TextAttribute = 0x1E;
  MoveCursor(78, 1);
  WriteText("abcd");  // d wraps to row 2
  EXPECT_EQ(RowBytes(1, 78, 80), "abc");
  EXPECT_EQ(RowBytes(2, 1, 2), "d ");
  EXPECT_EQ(CellAttribute(1, 2), 0x1E);
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 2);

  MoveCursor(1, 3);
  WriteText("xy", 5);  // three blanks first
  EXPECT_EQ(RowBytes(3, 1, 5), "   xy");

  MoveCursor(1, 25);
  WriteText("last");
  // The attribute changes between the text and the new line, so the blank row's 0x47 can be told
  // from the 0x1E used before.
  TextAttribute = 0x47;
  WriteNewLine();  // scrolls: row 25 moves up, new row blank in the current attribute
  EXPECT_EQ(RowBytes(24, 1, 4), "last");
  EXPECT_EQ(RowBytes(25, 1, 4), "    ");
  EXPECT_EQ(CellAttribute(1, 25), 0x47);
  EXPECT_EQ(RowBytes(1, 1, 2), "d ");  // old row 2 is now row 1
  EXPECT_EQ(CursorRow(), 25);
}

// WriteText puts a row's run of glyphs at a time: whatever the text, the
// screen and the cursor end as writing it one WriteChar at a time leaves
// them (wraps, scrolls and pads included; the backspace, which only WriteChar
// takes as a move, left out).
TEST(Console, WriteTextDrawsAsWriteCharDoes) {
  // 700 characters fill eight rows and 60 cells more, so even from the top left corner the text
  // crosses row ends. The backspace is swapped for a letter because the two functions treat it
  // differently.
  std::string everything;
  for (int i = 0; i < 700; ++i) {
    const auto byte = static_cast<char>((i * 37 + i / 7) & 0xFF);
    everything += byte == '\b' ? 'b' : byte;
  }
  struct Case {
    int column, row, width;
    std::string text;
  };
  // The padded case starts at column 40 of row 3 with 200 - 2 = 198 blanks: 41 end row 3, 80 fill
  // row 4 and 77 go into row 5, which puts "ab" in columns 78 and 79. The last case writes 81
  // blanks from the start of row 25, so one of them falls after the scroll.
  const Case cases[] = {
      {1, 1, 0, everything},
      {79, 25, 0, everything},           // wraps and scrolls at once
      {40, 3, 200, "ab"},                // pads over several rows
      {80, 10, 0, "\r\n\a x\n\ny"},  // a control character at a row's end
      {1, 25, 81, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.column << "," << c.row << " width " << c.width);
    std::string expected;
    int expectedColumn = 0, expectedRow = 0;
    // The character-by-character pass must come first: it records the screen and cursor that the
    // WriteText pass is compared with.
    for (const bool whole : {false, true}) {
      FreshConsole("");
      TextAttribute = 0x1E;
      MoveCursor(c.column, c.row);
      if (whole) {
        WriteText(c.text, c.width);
      } else {
        // The blanks go in front of the text, as WriteText pads; with a width not above the text's
        // length the loop does not run.
        for (int pad = c.width - static_cast<int>(c.text.size()); pad > 0; --pad) WriteChar(' ');
        for (char ch : c.text) WriteChar(static_cast<uint8_t>(ch));
      }
      // The copy takes in the attribute bytes as well as the characters.
      const std::string screen(reinterpret_cast<const char*>(ScreenMemory()), kScreenBytes);
      if (!whole) {
        expected = screen;
        expectedColumn = CursorColumn();
        expectedRow = CursorRow();
        continue;
      }
      // Compared as a bool, so a failure does not print both screens' raw bytes.
      EXPECT_TRUE(screen == expected);
      EXPECT_EQ(CursorColumn(), expectedColumn);
      EXPECT_EQ(CursorRow(), expectedRow);
    }
  }
}

TEST(Console, WritingTheBottomRightCellScrolls) {
  FreshConsole("");
  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(80, 25);
  WriteChar('z');
  // The scroll comes with the write itself and does not wait for the next character: "z" is
  // already in row 24, and "top" has left the screen.
  EXPECT_EQ(CellChar(80, 24), 'z');
  EXPECT_EQ(RowBytes(1, 1, 3), "   ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST(Console, EveryByteIsAGlyphButTheBackspaceOfWriteChar) {
  BatchHost& host = FreshConsole("");
  MoveCursor(10, 3);
  WriteText("a\a\n\r\bz");  // bell, line feed, return and backspace as glyphs
  // Six characters fill the six cells 10 to 15, so none of them moved the cursor or was swallowed.
  EXPECT_EQ(RowBytes(3, 10, 15), "a\a\n\r\bz");
  MoveCursor(10, 4);
  for (char ch : std::string("\a\n\rq")) WriteChar(static_cast<uint8_t>(ch));
  EXPECT_EQ(RowBytes(4, 10, 13), "\a\n\rq");
  EXPECT_EQ(CursorColumn(), 14);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(host.tones(), 0u);
  // A line feed acted upon would have put the text after it in a lower row; row 5 is still blank.
  EXPECT_EQ(RowBytes(5), std::string(80, ' '));

  // WriteChar's 8 moves one column left without erasing, never past column 1.
  MoveCursor(1, 6);
  WriteText("ab");
  WriteChar(8);
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(RowBytes(6, 1, 2), "ab");
  MoveCursor(1, 6);
  WriteChar(8);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST(Console, ClearsUseTheCurrentAttribute) {
  FreshConsole("");
  TextAttribute = 0x1F;
  ClearScreen();
  EXPECT_EQ(CellAttribute(40, 13), 0x1F);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  WriteText("hello");
  MoveCursor(3, 1);
  TextAttribute = 0x70;
  // Clears from the cursor's column 3 to column 80 with the new attribute. The cells before it,
  // the next row and the cursor stay as they were.
  ClearToEndOfLine();
  EXPECT_EQ(RowBytes(1, 1, 5), "he   ");
  EXPECT_EQ(CellAttribute(2, 1), 0x1F);
  EXPECT_EQ(CellAttribute(80, 1), 0x70);
  EXPECT_EQ(CellAttribute(1, 2), 0x1F);
  EXPECT_EQ(CursorColumn(), 3);
}

TEST(Console, ScreenMemoryFollowsTheVideoMode) {
  FreshConsole("");
  EXPECT_EQ(BiosVideoMode(), 3);
  WriteText("C");
  EXPECT_EQ(ScreenMemory()[0], 'C');
  FreshConsole("", /*monochrome=*/true);
  EXPECT_EQ(BiosVideoMode(), 7);
  // The BIOS data area keeps the CRT base port as a word, low byte first.
  EXPECT_EQ(BiosDataArea()[kBiosCrtBaseOffset] | (BiosDataArea()[kBiosCrtBaseOffset + 1] << 8),
            0x3B4);
}

TEST(Helpers, ReplicateAndCentreText) {
  struct Case {
    int count;
    size_t length;
  } replicate[] = {{-5, 0}, {0, 0}, {80, 80}, {100, 80}, {3, 3}};
  // Counts below 0 give an empty string and counts above 80 are held to 80, the capacity of the
  // string.
  for (const Case& c : replicate) {
    ShortString<80> s = Replicate('_', static_cast<int16_t>(c.count));
    EXPECT_EQ(s.View(), std::string(c.length, '_')) << "count " << c.count;
  }
  // An odd blank goes to the right: 38 - 11 = 27 splits into 13 and 14, and 79 - 10 = 69 into 34
  // and 35.
  EXPECT_EQ(CentreText("VOLUME NAME", 38).View(),
            std::string(13, ' ') + "VOLUME NAME" + std::string(14, ' '));
  EXPECT_EQ(CentreText("0123456789", 79).View(),
            std::string(34, ' ') + "0123456789" + std::string(35, ' '));
  EXPECT_EQ(CentreText("", 80).View(), std::string(80, ' '));
  // A text wider than the field comes back whole, neither cut nor padded.
  std::string fifty(50, 'x');
  EXPECT_EQ(CentreText(fifty, 38).View(), fifty);
}

TEST(Helpers, WriteAtCutsTo80AndLeavesItsAttribute) {
  FreshConsole("");
  std::string hundred(100, 'q');
  WriteAt(1, 5, 0x4F, hundred);
  EXPECT_EQ(RowBytes(5), std::string(80, 'q'));
  EXPECT_EQ(RowBytes(6, 1, 1), " ");  // wrapped once to row 6 column 1, nothing written there
  EXPECT_EQ(TextAttribute, 0x4F);
}

TEST(Helpers, ColourRolesForBothAdaptersAndMono) {
  // Roles count from 1; element 0 only fills the place and is not compared.
  const uint8_t colourSet[13] = {0, 14, 31, 15, 11, 7, 23, 3, 95, 112, 113, 79, 116};
  const uint8_t monoSet[13] = {0, 15, 9, 15, 15, 7, 7, 7, 112, 112, 15, 112, 112};
  struct Case {
    bool monochromeAdapter;
    bool monoOverride;
    const uint8_t* expected;
  } cases[] = {{false, false, colourSet}, {false, true, monoSet}, {true, false, monoSet}};
  for (const Case& c : cases) {
    FreshConsole("", c.monochromeAdapter);
    // The override has to be set before ApplyColourRoles, which chooses the set. Either the mono
    // adapter or the override alone is enough for the mono set.
    MonoOverride = c.monoOverride;
    ApplyColourRoles();
    for (int n = 1; n <= 12; ++n)
      EXPECT_EQ(ColourRole[n], c.expected[n])
          << "role " << n << " mono adapter " << c.monochromeAdapter << " /M " << c.monoOverride;
  }
}

TEST(Helpers, CursorShapeFollowsTheBiosModeOnly) {
  FreshConsole("");
  // With the override on but a colour mode in the BIOS, the cursor keeps its colour shape 0x0607;
  // the mono console further down gives 0x0C0D.
  MonoOverride = true;
  ShowCursor();
  EXPECT_EQ(CursorShape(), 0x0607);
  EXPECT_TRUE(CursorVisible());
  HideCursor();
  EXPECT_EQ(CursorShape(), 0x0F00);
  EXPECT_FALSE(CursorVisible());
  FreshConsole("", true);
  ShowCursor();
  EXPECT_EQ(CursorShape(), 0x0C0D);
}

TEST(Helpers, BeepIsTwelveHundredHertzForSixtyMilliseconds) {
  BatchHost& host = FreshConsole("");
  Beep();
  EXPECT_EQ(host.tones(), 1u);
  EXPECT_EQ(host.lastToneHertz(), 1200u);
  EXPECT_EQ(host.delayedMilliseconds(), 60u);
}

TEST(Helpers, MenuKeyCodeReplacesZeroByScanCode) {
  // The lengths are given because a plain literal would end at its first zero byte. "H" is 72 both
  // as a scan code and as a character, so the first two keys return the same code although one is
  // an extended key.
  FreshConsole(std::string("\0H", 2) + "H" + std::string("\0\x1b", 2));
  EXPECT_EQ(ReadKeyCode(), 72);
  EXPECT_EQ(ReadKeyCode(), 72);
  EXPECT_EQ(ReadKeyCode(), 27);
  EXPECT_EQ(testing::CatchEnd([] { ReadKeyCode(); }), 255);  // keys ran out: Ctrl-Break
  EXPECT_EQ(RowBytes(1, 1, 2), "^C");
}

TEST(SaveStack, RestoreBringsBackEveryCellAndTheCursor) {
  FreshConsole("");
  WriteAt(10, 5, 0x1F, "keep me");
  MoveCursor(33, 12);
  std::string before(reinterpret_cast<const char*>(ScreenMemory()), kScreenBytes);
  SaveScreen();
  EXPECT_EQ(ScreenSaveDepth, 1);
  // Clearing changes the cells and moves the cursor home, so what the checks find afterwards must
  // come from the restore.
  TextAttribute = 0x40;
  ClearScreen();
  WriteAt(1, 1, 0x71, "over it");
  RestoreScreen();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ScreenMemory()), kScreenBytes), before);
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(ScreenSaveDepth, 0);
}

TEST(SaveStack, EmptyRestoreAndFullSaveTouchNothing) {
  FreshConsole("");
  MoveCursor(5, 5);
  // With nothing saved, the restore must not even switch the video off and on, which the
  // register's write count would show.
  RestoreScreen();
  EXPECT_EQ(LastModeRegisterWrite().count, 0u);
  EXPECT_EQ(CursorColumn(), 5);
  SaveScreen();
  SaveScreen();
  SaveScreen();
  // Three saves with two writes each make 6. The count staying there after the fourth save shows
  // that no screen was moved.
  uint32_t writes = LastModeRegisterWrite().count;
  EXPECT_EQ(writes, 6u);  // off and on around each move
  SaveScreen();           // a fourth save is dropped
  EXPECT_EQ(ScreenSaveDepth, 3);
  EXPECT_EQ(LastModeRegisterWrite().count, writes);
}

TEST(SaveStack, VideoEnableWritesTheModeRegister) {
  struct Case {
    uint16_t crtBase;
    uint8_t biosByte;
    uint16_t port;
    uint8_t off;
    uint8_t on;
  } cases[] = {{0x3D4, 0x29, 0x3D8, 0x21, 0x29},
               {0x3D4, 0x21, 0x3D8, 0x19, 0x29},
               {0x3B4, 0x29, 0x3B8, 0x21, 0x29}};
  for (const Case& c : cases) {
    FreshConsole("");
    BiosDataArea()[kBiosCrtBaseOffset] = static_cast<uint8_t>(c.crtBase & 0xFF);
    BiosDataArea()[kBiosCrtBaseOffset + 1] = static_cast<uint8_t>(c.crtBase >> 8);
    BiosDataArea()[kBiosModeSelectOffset] = c.biosByte;
    SetVideoEnable(false);
    EXPECT_EQ(LastModeRegisterWrite().port, c.port);
    EXPECT_EQ(LastModeRegisterWrite().value, c.off) << "byte " << int(c.biosByte);
    SetVideoEnable(true);
    EXPECT_EQ(LastModeRegisterWrite().value, c.on) << "byte " << int(c.biosByte);
  }
}

}  // namespace
}  // namespace vantor

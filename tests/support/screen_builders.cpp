/*
 * Makes input for presenting a screen: cell arrays filled with blanks and text, and a fixed
 * terminal description. A caller starts from a blank screen, writes text over it, and pairs it
 * with the description.
 */
#include "screen_builders.h"

namespace vantor::testing {

Screen BlankScreen(uint8_t attribute) {
  Screen s;
  for (int i = 0; i < kScreenBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = attribute;
  }
  return s;
}

void PutText(Screen& screen, int column, int row, std::string_view text, uint8_t attribute) {
  for (char ch : text) {
    // Columns and rows count from 1 and a cell takes two bytes, so column 3 of row 1 is byte 4.
    // Text running past the last column goes on in the next row.
    const int i = ((row - 1) * kScreenColumns + column - 1) * 2;
    screen[i] = static_cast<uint8_t>(ch);
    screen[i + 1] = attribute;
    ++column;
  }
}

TerminalProfile XtermProfile(ColourDepth colours, GlyphSet glyphs) {
  TerminalProfile p;
  p.colours = colours;
  p.glyphs = glyphs;
  // %i adds one to both parameters, so callers pass positions counted from 0.
  p.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  p.columnAddress = "\x1b[%i%p1%dG";
  p.rowAddress = "\x1b[%i%p1%dd";
  p.cursorRightBy = "\x1b[%p1%dC";
  p.cursorRight = "\x1b[C";
  p.cursorLeft = "\b";
  p.cursorDown = "\n";
  p.carriageReturn = "\r";
  p.clearScreen = "\x1b[H\x1b[2J";
  p.clearLineEnd = "\x1b[K";
  p.eraseCharacters = "\x1b[%p1%dX";
  p.backColourErase = true;
  p.resetAttributes = "\x1b(B\x1b[m";
  p.bold = "\x1b[1m";
  p.underline = "\x1b[4m";
  p.blink = "\x1b[5m";
  p.reverse = "\x1b[7m";
  p.hideCursor = "\x1b[?25l";
  p.showCursor = "\x1b[?12l\x1b[?25h";
  p.cursorShape = "\x1b[%p1%d q";
  p.cursorShapeReset = "\x1b[2 q";
  p.enterLineDrawing = "\x1b(0";
  p.exitLineDrawing = "\x1b(B";
  p.lineDrawingMap = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  return p;
}

}  // namespace vantor::testing

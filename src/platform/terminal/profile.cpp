// Reading a terminal's profile from its terminfo description and the
// environment: the capabilities, the colour depth and the glyph set.
#include "platform/terminal/profile.h"

#include "platform/terminal/terminfo.h"

namespace vantor {

TerminalProfile ReadTerminalProfile(const TerminalEnvironment& environment) {
  TerminalProfile p;
  p.cursorAddress = TerminfoString("cup");
  p.columnAddress = TerminfoString("hpa");
  p.rowAddress = TerminfoString("vpa");
  p.cursorRightBy = TerminfoString("cuf");
  p.cursorRight = TerminfoString("cuf1");
  p.cursorLeft = TerminfoString("cub1");
  p.cursorDown = TerminfoString("cud1");
  p.carriageReturn = TerminfoString("cr");
  p.clearScreen = TerminfoString("clear");
  p.clearLineEnd = TerminfoString("el");
  p.eraseCharacters = TerminfoString("ech");
  p.backColourErase = TerminfoFlag("bce");
  p.resetAttributes = TerminfoString("sgr0");
  p.bold = TerminfoString("bold");
  p.underline = TerminfoString("smul");
  p.blink = TerminfoString("blink");
  p.reverse = TerminfoString("rev");
  p.hideCursor = TerminfoString("civis");
  p.showCursor = TerminfoString("cnorm");
  p.cursorShape = TerminfoString("Ss");
  p.enableLineDrawing = TerminfoString("enacs");
  p.enterLineDrawing = TerminfoString("smacs");
  p.exitLineDrawing = TerminfoString("rmacs");
  p.lineDrawingMap = TerminfoString("acsc");
  p.keypadTransmit = TerminfoString("smkx");
  p.keypadLocal = TerminfoString("rmkx");
  p.wrapsImmediately = TerminfoFlag("am") && !TerminfoFlag("xenl");

  // xterm and its kin shape the cursor even where the entry does not say so.
  if (p.cursorShape.empty() && environment.term.starts_with("xterm"))
    p.cursorShape = "\x1b[%p1%d q";
  // The shape goes back to style 0, the terminal's own default, which is the
  // one its user chose. Se is not used: it names a fixed style (a steady
  // block in xterm's entry), which would take a bar or underline away.
  if (!p.cursorShape.empty()) p.cursorShapeReset = FormatCapability(p.cursorShape, 0);

  const std::string& sgr0 = p.resetAttributes;
  p.ansiAttributes = sgr0.find("\x1b[m") != std::string::npos ||
                     sgr0.find("\x1b[0m") != std::string::npos;

  int colours = TerminfoNumber("colors");
  bool canColour = colours >= 8 && !TerminfoString("setaf").empty();
  if (environment.noColour || !canColour)
    p.colours = ColourDepth::Monochrome;
  else if (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit")
    p.colours = ColourDepth::TrueColour;
  else if (colours >= 256)
    p.colours = ColourDepth::Xterm256;
  else if (colours >= 16)
    p.colours = ColourDepth::Ansi16;
  else
    p.colours = ColourDepth::Ansi8;

  if (environment.utf8)
    p.glyphs = GlyphSet::Utf8;
  else if (!p.lineDrawingMap.empty() && !p.enterLineDrawing.empty() && !p.exitLineDrawing.empty())
    p.glyphs = GlyphSet::LineDrawing;
  else
    p.glyphs = GlyphSet::Ascii;
  return p;
}

}  // namespace vantor

// What the screen presenter knows of a terminal: its colours, its glyph set
// and the terminfo strings it draws with, read from the loaded description
// and the environment.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

enum class ColourDepth : uint8_t {
  Monochrome,  // bold, underline, blink and reverse only, as a monochrome adapter shows them
  Ansi8,       // SGR 30-37/40-47, bright foregrounds as bold
  Ansi16,      // SGR 30-37/90-97 foreground, 40-47 background
  Xterm256,    // SGR 38;5;n / 48;5;n
  TrueColour,  // SGR 38;2;r;g;b / 48;2;r;g;b
};

enum class GlyphSet : uint8_t {
  Utf8,         // every PC character in its Unicode form
  LineDrawing,  // ASCII, with the box characters from the terminal's line-drawing set
  Ascii,        // ASCII only, with stand-ins
};

// The strings are terminfo capabilities with padding removed; an empty
// string means the terminal lacks it. Parameterised ones are filled in by
// the presenter.
struct TerminalProfile {
  ColourDepth colours = ColourDepth::Ansi16;
  GlyphSet glyphs = GlyphSet::Utf8;
  std::string cursorAddress;    // cup (row, column), required
  std::string columnAddress;    // hpa
  std::string rowAddress;       // vpa
  std::string cursorRightBy;    // cuf
  std::string cursorRight;      // cuf1
  std::string cursorLeft;       // cub1
  std::string cursorDown;       // cud1
  std::string carriageReturn;   // cr
  std::string clearScreen;      // clear, required
  std::string clearLineEnd;     // el
  std::string eraseCharacters;  // ech
  // Erasing fills with the pen's background colour (bce); without it, with
  // the terminal's default colours.
  bool backColourErase = false;
  std::string resetAttributes;  // sgr0
  std::string bold, underline, blink, reverse;  // monochrome, where SGR cannot be combined
  bool ansiAttributes = true;   // SGR parameters may be combined as ESC [ a ; b m
  std::string hideCursor;       // civis
  std::string showCursor;       // cnorm
  std::string cursorShape;      // Ss (DECSCUSR style number)
  std::string cursorShapeReset;  // Ss with style 0: the terminal's own default shape
  std::string enableLineDrawing;  // enacs: sent once before the set is used
  std::string enterLineDrawing;  // smacs
  std::string exitLineDrawing;   // rmacs
  std::string lineDrawingMap;    // acsc: pairs of (VT100 character, this terminal's)
  // The keypad's transmit mode (smkx), in which the keys send the strings
  // the description names, and back (rmkx).
  std::string keypadTransmit, keypadLocal;
  // Mouse reports on and off; empty unless the host takes the mouse.
  std::string mouseOn, mouseOff;
  // Writing the last column moves the cursor to the next line at once
  // (automatic margins without the xterm-style delayed wrap).
  bool wrapsImmediately = false;
};

struct TerminalEnvironment {
  std::string term;      // TERM
  std::string colorTerm;  // COLORTERM
  bool noColour = false;  // NO_COLOR set and non-empty
  bool utf8 = false;      // the locale's character set is UTF-8
};

// The profile of the terminal whose terminfo description is loaded.
TerminalProfile ReadTerminalProfile(const TerminalEnvironment& environment);

}  // namespace vantor

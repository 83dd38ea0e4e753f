// What the screen presenter knows of a terminal: its colours, its glyph set
// and the terminfo strings it draws with, read from the loaded description
// and the environment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // The depth comes from the colour count of the description alone: the
  // terminal may take direct colour all the same, and is asked
  // (DirectColourQuery).
  bool askDirectColour = false;
};

struct TerminalEnvironment {
  std::string term;      // TERM
  std::string colorTerm;  // COLORTERM
  bool noColour = false;  // NO_COLOR set and non-empty
  bool utf8 = false;      // the locale's character set is UTF-8
  // A window of GNU screen, with no tmux in between: STY set, TMUX not,
  // TERM of screen's family.
  bool gnuScreen = false;
};

// The profile of the terminal whose terminfo description is loaded. The
// colour depth, in this order: monochrome with NO_COLOR, or where the
// description has no colours; direct colour with COLORTERM=truecolor (or
// 24bit), or where the description says so (the RGB or Tc capability);
// otherwise the description's colour count, 256, 16 or 8, and the terminal
// is to be asked whether it takes direct colour.
TerminalProfile ReadTerminalProfile(const TerminalEnvironment& environment);

// The question whether the terminal takes direct colour, sent before the
// first frame: a direct colour set, the SGR state asked back (DECRQSS),
// the terminal's RGB capability asked (XTGETTCAP), the attributes reset,
// the terminal's kind asked (DA2), then the device attributes (DA1), which
// every VT100-like terminal answers, after the others: their answers come
// before its answer or not at all.
inline constexpr const char kDirectColourQuery[] =
    "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1bP+q524742\x1b\\\x1b[m\x1b[>c\x1b[c";

// What a reply of the terminal says to the question.
enum class QueryReply : uint8_t {
  Other,        // not an answer to it
  DirectColour, // the SGR state holds the direct colour set, or RGB is there
  NoDirectColour,  // the SGR state holds something else, or RGB is not there
  Attributes,   // the device attributes: no answer to it comes after this
};
// Two terminals that take direct colour answer neither DECRQSS nor
// XTGETTCAP, and are known by their other answers: urxvt by its kind (DA2,
// 85 for "U"), st by its device attributes (?6c) under a TERM of st. Where
// such a terminal lacks direct colour (urxvt before 9.30), it shows each
// colour as its nearest palette entry, as the palette forms would.
QueryReply ReadQueryReply(std::string_view reply, std::string_view term);

}  // namespace vantor

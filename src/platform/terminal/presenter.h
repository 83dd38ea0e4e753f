// Drawing the virtual PC screen on a terminal. A ScreenPresenter keeps a
// copy of what the terminal shows (its shadow) and, for each frame, appends
// to a buffer only what turns that picture into the virtual screen: the
// changed cells, one attribute change per run of cells that look alike, and
// the cheapest cursor move across each gap. Runs of blanks are erased
// (clear to the end of the line, erase characters, or the whole screen
// cleared first) where that is shorter and the terminal fills them with
// exactly the blank wanted. The host writes the buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/console.h"
#include "platform/terminal/profile.h"
#include "platform/terminal/terminfo.h"

namespace vantor {

class ScreenPresenter {
 public:
  explicit ScreenPresenter(const TerminalProfile& profile);

  const TerminalProfile& profile() const { return profile_; }
  // The cursor's shape has been set: giving back sets the terminal's own.
  bool shapeSent() const { return shapeSent_; }
  // The terminal turned out to take other colours: the next frame paints
  // every cell in them.
  void UseColours(ColourDepth colours);
  // The mouse is the terminal's after all: reporting goes off with the next
  // frame and no start takes it again (the end still turns it off).
  void LeaveMouse();

  // Appends the start of a run (and of its every return to the terminal):
  // attributes reset, the terminal cleared in its own default colours, the
  // keypad in transmit mode and the mouse reporting where the host takes it.
  void Clear(std::string& out);
  // The terminal's picture is unknown (something else has been drawn over
  // it): the next frame paints every cell (or clears the screen and paints
  // the rest) and sets every attribute afresh.
  void Invalidate();

  // Appends what turns the terminal's picture into this screen (4000 bytes
  // of character and attribute) with the cursor at (column, row), shown or
  // hidden. Appends nothing when the terminal already shows it.
  void Frame(const uint8_t* screen, int cursorColumn, int cursorRow, bool cursorVisible,
             std::string& out);

  // Appends what gives the terminal back to a shell with this screen
  // (4000 bytes) left standing as its text: in the terminal's own colours,
  // so that every blank cell shows the terminal's own background and the
  // text stays readable on it; the keypad and the mouse as they were found;
  // the cursor shown in its usual shape, at (column, row) when column is 1,
  // else at the start of the next line (row 0: where the text ends).
  void GiveBack(const uint8_t* screen, int cursorColumn, int cursorRow, std::string& out) const;
  // Its parts before and after the text, for a signal handler that formats
  // the text itself (FormatPlainScreen). The modes go back first (Tidy:
  // the character set, the attributes, the keypad, the mouse, the cursor),
  // so that a terminal that stops taking bytes midway is left usable; the
  // clear follows, and the cursor's place comes after the text.
  void GiveBackStart(std::string& out) const;
  void GiveBackEnd(int cursorColumn, int cursorRow, std::string& out) const;
  void Tidy(std::string& out) const;

  // The screen as plain text, as FormatPlainScreen gives it for this terminal.
  std::string PlainText(const uint8_t* screen) const;

 private:
  static constexpr int kCells = kScreenColumns * kScreenRows;
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  // A blank in the terminal's default colours, which are no PC colour.
  static constexpr uint32_t kDefaultBlank = 0xFFFFFFFE;
  enum class Charset : uint8_t { Normal, LineDrawing, Unknown };

  // What the terminal shows and the state it is in, as far as it is known;
  // a frame may be worked out two ways from the same state.
  struct Shown {
    std::array<uint32_t, kCells> looks{};  // each cell's look, kUnknown or kDefaultBlank
    bool penKnown = false;
    uint8_t pen = 0;
    Charset charset = Charset::Unknown;
    // Column kScreenColumns + 1 means just past the last column, from where
    // only a carriage return or an address is trusted.
    bool cursorKnown = false;
    int cursorColumn = 1, cursorRow = 1;
  };

  // A cell's look: glyph in the high byte, style in the low one.
  uint16_t LookOf(uint8_t character, uint8_t attribute) const;
  // The style bits that matter for a look (blanks ignore some).
  uint8_t CareOf(uint16_t look) const;
  bool PenFits(uint16_t look) const;
  // The look to set the pen for before writing a cell of a row: its own, or
  // for a blank one that also fits the next character written.
  uint16_t PenFor(int column, const uint16_t* rowLooks, const uint32_t* shownRow) const;
  void SetPen(uint16_t look, std::string& out);
  void PutGlyph(uint8_t glyph, std::string& out);
  void MoveTo(int column, int row, const uint16_t* looks, std::string& out);
  // The cursor address of a cell: its template filled in, or where the
  // terminal's form has none, the library's formatting the first time it is
  // needed (formatting all 2000 took longer than the rest of the start-up).
  std::string AddressOf(int column, int row) const;
  // The bytes that redraw cells [first, last) of a row as they stand, or
  // false when that cannot be done without changing the pen or charset.
  bool Resend(const uint16_t* rowLooks, int first, int last, std::string& out) const;

  // Whether an erase can leave a cell showing this look: a blank that the
  // terminal fills erased cells with once the pen fits the look.
  bool Erasable(uint16_t look) const;
  // What an erase leaves in a cell with the pen as it stands.
  uint32_t ErasedLook() const;
  // The blank the whole screen is best cleared to before painting `looks`,
  // and how many cells would then be left to paint; false when the screen
  // cannot be cleared to any of its blanks.
  bool ClearFill(const uint16_t* looks, uint16_t& fill, int& left) const;
  // Clears the screen to `fill`, with a pen that fits the first cell to be
  // painted afterwards where it can.
  void ClearTo(uint16_t fill, const uint16_t* looks, std::string& out);
  // Brings every cell to its look, row by row.
  void PaintCells(const uint16_t* looks, std::string& out);
  // At a changed cell that should be a blank: erases the run of like
  // blanks from it, to the end of the row or as far as it has changed
  // cells, when that is shorter than writing them. Returns the column after
  // the cells it has dealt with, or 0 when writing them is shorter; then
  // `written` is the last column of the run that has changed.
  int EraseRun(int column, int row, const uint16_t* rowLooks, int& written, std::string& out);
  // ech for `count` cells, formatted the first time it is needed.
  const std::string& EraseCount(int count);

  TerminalProfile profile_;
  CapabilityTemplate cursorAddress_, eraseCharacters_;
  std::array<std::string, 256> glyphText_;  // what each PC character is sent as
  std::array<bool, 256> glyphInSet_{};      // sent inside the line-drawing set
  // cup for each cell where it has no template, "" until needed (none
  // until one is: filled in, the template costs less than the cache)
  mutable std::vector<std::string> addresses_;
  std::array<std::string, kScreenColumns + 1> columnMoves_;  // hpa, by column
  std::array<std::string, kScreenRows + 1> rowMoves_;        // vpa, by row
  std::array<std::string, kScreenColumns + 1> rightMoves_;   // cuf, by distance
  std::array<std::string, kScreenColumns + 1> eraseCounts_;  // ech, by count, "" until needed
  std::string shapeUnderline_;  // Ss with the PC's blinking underline

  Shown shown_;
  int cursorShown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  bool shapeSent_ = false;
  bool mouseOffDue_ = false;  // the next frame turns mouse reporting off
};

}  // namespace vantor

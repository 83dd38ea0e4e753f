// A model of an 80x25 terminal of the xterm family, for checking what a
// presenter's bytes make a terminal show: the cursor, the pen, the two
// character sets, automatic margins with or without the delayed wrap, the
// erase operations with or without back-colour erase, insertion and deletion
// of characters and lines, the scrolling region. What it does not understand it keeps as an error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/console.h"
#include "platform/terminal/profile.h"

namespace vantor::testing {

// The terminal's own colour, where no SGR colour is in force.
inline constexpr int kDefaultColour = -1;

// Colours: kDefaultColour, 0..15 for the ANSI colours (SGR 30-37, 90-97, 40-47,
// 100-107), 256 + n for palette entry n (38;5;n), 0x1000000 | RGB for 38;2.
struct ShownCell {
  std::string glyph = " ";
  int fg = kDefaultColour, bg = kDefaultColour;
  bool bold = false, underline = false, blink = false, reverse = false;
  bool lineDrawing = false;
};

class TerminalModel {
 public:
  // backColourErase: an erase fills with the pen's background (bce), else
  // with the terminal's default one. Either way an erased cell is a blank
  // without bold, underline, blink or reverse.
  explicit TerminalModel(bool wrapsImmediately = false, bool backColourErase = true);

  void Feed(std::string_view bytes);

  const ShownCell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  int column() const { return column_; }
  int row() const { return row_; }
  bool cursorVisible() const { return cursorVisible_; }
  int shape() const { return shape_; }
  int scrolls() const { return scrolls_; }
  // The keypad sends its application forms (ESC =, and CSI ? 1 h for the
  // cursor keys), and the mouse is reported (CSI ? 1000 h, in SGR form with
  // CSI ? 1006 h).
  bool keypadTransmit() const { return keypadApplication_ && cursorKeysApplication_; }
  bool keypadLocal() const { return !keypadApplication_ && !cursorKeysApplication_; }
  bool mouseReported() const { return mouseButtons_; }
  bool mouseSgr() const { return mouseSgr_; }
  // Cells filled by erase operations (clear, erase in line or display,
  // erase characters), counted over the model's life.
  long erased() const { return erased_; }
  std::string RowText(int row) const;
  // The first cell, as "column,row", not shown plainly in the terminal's
  // own looks (a colour of its own, bold, reverse or the line-drawing set):
  // what a run must leave behind. "" when every cell is plain.
  std::string FirstCellNotPlain() const;
  // Bytes or sequences it did not understand, and erases made while the pen
  // had underline or reverse set (terminals differ in what those fill with).
  const std::vector<std::string>& errors() const { return errors_; }
  // The questions asked of the terminal: control strings whole, and
  // "CSI c" for the device attributes.
  const std::vector<std::string>& questions() const { return questions_; }

 private:
  using Row = std::array<ShownCell, kScreenColumns>;

  size_t Step(std::string_view b, size_t i);
  size_t Escape(std::string_view b, size_t i);
  void Csi(const std::string& parameters, const std::string& intermediates, char final);
  void Sgr(const std::vector<int>& n);
  ShownCell Blank();
  void Erase(int row, int fromColumn, int toColumn);  // inclusive, 1-based
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  void LineFeed();
  void ReverseLineFeed();
  void Put(std::string glyph);
  void Fail(std::string what) { errors_.push_back(std::move(what)); }

  bool wrapsImmediately_;
  bool backColourErase_;
  std::array<Row, kScreenRows> cells_{};
  ShownCell pen_;
  int column_ = 1, row_ = 1;
  int savedColumn_ = 1, savedRow_ = 1;
  int top_ = 1, bottom_ = kScreenRows;  // the scrolling region
  bool pendingWrap_ = false;
  bool inserting_ = false;  // insertion mode: a character put shifts the rest right
  bool g0LineDrawing_ = false, g1LineDrawing_ = false, shifted_ = false;  // G0, G1, SO
  bool cursorVisible_ = true;
  bool keypadApplication_ = false, cursorKeysApplication_ = false;
  bool mouseButtons_ = false, mouseSgr_ = false;
  int shape_ = -1;
  int scrolls_ = 0;
  long erased_ = 0;
  std::string lastGlyph_ = " ";
  std::vector<std::string> errors_;
  std::vector<std::string> questions_;
};

// The UTF-8 form of a PC character as a terminal shows it (0 and 255 blank).
std::string Utf8Of(uint8_t pcChar);

// The colour a PC colour is shown in at this depth, as the model records it.
int ColourCode(ColourDepth depth, int pcColour);

// Compares what the model shows with a virtual screen (4000 bytes) as this
// profile must show it: the glyph in UTF-8 profiles, the colours or the
// monochrome attributes everywhere; blanks by their background only (in
// monochrome by reverse and underline). The bottom-right cell is skipped on
// a terminal that wraps at once. Returns a description of the first
// mismatch, or "".
std::string ScreenMismatch(const TerminalModel& shown, const uint8_t* screen,
                           const TerminalProfile& profile);

}  // namespace vantor::testing

// Drawing the virtual PC screen on a terminal. A ScreenPresenter keeps a
// copy of what the terminal shows (its shadow) and, for each frame, appends
// to a buffer only what turns that picture into the virtual screen: the
// changed cells, one attribute change per run of cells that look alike, and
// the cheapest cursor move across each gap. The host writes the buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/terminal_profile.h"

namespace vantor {

class ScreenPresenter {
 public:
  explicit ScreenPresenter(const TerminalProfile& profile);

  const TerminalProfile& profile() const { return profile_; }

  // Appends the start of a run: attributes reset and the terminal cleared.
  // The next frame paints every cell.
  void Clear(std::string& out);
  // The terminal's picture is unknown (something else has been drawn over
  // it): the next frame paints every cell and sets every attribute afresh.
  void Invalidate();

  // Appends what turns the terminal's picture into this screen (4000 bytes
  // of character and attribute) with the cursor at (column, row), shown or
  // hidden. Appends nothing when the terminal already shows it.
  void Frame(const uint8_t* screen, int cursorColumn, int cursorRow, bool cursorVisible,
             std::string& out);

  // Appends what leaves the terminal as a shell expects it: attributes reset,
  // the cursor shown in its usual shape, at (column, row) when column is 1,
  // else at the start of the next line. The picture stays.
  void Leave(int cursorColumn, int cursorRow, std::string& out) const;

  // The screen as plain lines of text (trailing blanks dropped, CR LF after
  // each), in this terminal's character set, without any attributes.
  std::string PlainText(const uint8_t* screen) const;

 private:
  static constexpr int kCells = kScreenColumns * kScreenRows;
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  enum class Charset : uint8_t { Normal, LineDrawing, Unknown };

  // A cell's look: glyph in the high byte, style in the low one.
  uint16_t LookOf(uint8_t character, uint8_t attribute) const;
  // The style bits that matter for a look (blanks ignore some).
  uint8_t CareOf(uint16_t look) const;
  bool PenFits(uint16_t look) const;
  void SetPen(uint16_t look, std::string& out);
  void PutGlyph(uint8_t glyph, std::string& out);
  void MoveTo(int column, int row, const uint16_t* looks, std::string& out);
  // The cursor address of a cell, formatted the first time it is needed
  // (formatting all 2000 took longer than the rest of the start-up).
  const std::string& AddressOf(int column, int row) const;
  // The bytes that redraw cells [first, last) of a row as they stand, or
  // false when that cannot be done without changing the pen or charset.
  bool Resend(const uint16_t* rowLooks, int first, int last, std::string& out) const;

  TerminalProfile profile_;
  std::array<std::string, 256> glyphText_;  // what each PC character is sent as
  std::array<bool, 256> glyphInSet_{};      // sent inside the line-drawing set
  mutable std::array<std::string, kCells> addresses_;  // cup for each cell, "" until needed
  std::array<std::string, kScreenColumns + 1> columnMoves_;  // hpa, by column
  std::array<std::string, kScreenRows + 1> rowMoves_;        // vpa, by row
  std::array<std::string, kScreenColumns + 1> rightMoves_;   // cuf, by distance
  std::string shapeUnderline_;  // Ss with the PC's blinking underline

  std::array<uint32_t, kCells> shadow_{};  // looks the terminal shows, or kUnknown
  bool penKnown_ = false;
  uint8_t pen_ = 0;
  Charset charset_ = Charset::Unknown;
  // Terminal cursor: column kScreenColumns + 1 means just past the last
  // column, from where only a carriage return or an address is trusted.
  bool cursorKnown_ = false;
  int cursorColumn_ = 1, cursorRow_ = 1;
  int cursorShown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  bool shapeSent_ = false;
};

}  // namespace vantor

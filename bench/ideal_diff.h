// The least a terminal must be sent to turn one PC screen into another, by
// the measure the presenter is held to: for the cells whose look changed,
// their characters (UTF-8), one SGR per run of changed cells with a new
// attribute (as this terminal's 256-colour SGR for the parts that change),
// and one cursor address per gap between changed cells. Blanks show only
// their background, so a blank whose foreground alone changed has not
// changed, and a blank fits any pen with its background.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc/console.h"
#include "platform/terminal/presenter.h"

namespace vantor::bench {

class IdealDiff {
 public:
  explicit IdealDiff(const TerminalProfile& profile);

  // Bytes to turn `before` into `after` (4000 bytes each, character and
  // attribute); `before` null: the terminal was just cleared, every cell is
  // painted and the cursor stands at the top left. The pen carries over
  // from the previous call, as a terminal's does.
  size_t Diff(const uint8_t* before, const uint8_t* after);
  // Bytes to paint every cell from an unknown pen: all characters, one SGR
  // per attribute run and one cursor address per row.
  size_t Repaint(const uint8_t* after) const;

 private:
  static constexpr int kCells = kScreenColumns * kScreenRows;
  struct Pen {
    bool known = false;
    uint8_t attribute = 0;
  };
  struct Look {
    uint8_t glyph;
    uint8_t attribute;  // a blank's keeps only its background
    bool operator==(const Look&) const = default;
  };
  static Look LookAt(const uint8_t* screen, int cell);
  // What a cell costs beyond its place: its character and, unless the pen
  // fits, the SGR that makes it fit.
  size_t Paint(Pen& pen, Look look) const;

  std::array<size_t, 256> glyphLength_{};
  std::array<size_t, kCells> addressLength_{};
  Pen pen_;
};

}  // namespace vantor::bench

/*
 * Plays the part of a terminal: it reads the bytes a presenter sends and keeps the cells, cursor,
 * pen and modes they lead to. Bytes go through a stepper that handles plain characters and control
 * codes, and passes escape sequences on to parsers for CSI and colour. What the model does not
 * expect is reported as a failure and then passed over, so reading goes on. The last part compares
 * the cells with the virtual screen, using the colour codes that the pen stores. Positions count
 * from 1, while the cell arrays count from 0.
 */
#include "terminal_model.h"

#include <algorithm>

#include "platform/pc/cp437.h"
#include "platform/pc/palette.h"

namespace vantor::testing {

namespace {

// A number that is left out becomes -1, so callers can tell it from 0: "5;;7" gives 5, -1, 7.
// Empty text gives a single -1, so the result has at least one entry and n[0] is there to read.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  int n = -1;
  for (char ch : text) {
    if (ch == ';') {
      numbers.push_back(n);
      n = -1;
    } else if (ch >= '0' && ch <= '9') {
      n = (n < 0 ? 0 : n * 10) + (ch - '0');
    }
  }
  numbers.push_back(n);
  return numbers;
}

// For failure messages: the escape byte reads as ESC, and other bytes outside printable ASCII as
// hex, such as \x07.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    auto c = static_cast<uint8_t>(ch);
    if (c == 0x1B)
      out += "ESC";
    else if (c < 0x20 || c >= 0x7F)
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else
      out += ch;
  }
  return out;
}

}  // namespace

TerminalModel::TerminalModel(bool wrapsImmediately, bool backColourErase)
    : wrapsImmediately_(wrapsImmediately), backColourErase_(backColourErase) {}

void TerminalModel::Feed(std::string_view bytes) {
  // Step returns the index of the next unread byte, which is past the end after a cut character.
  // Nothing is carried over between calls, so a sequence must come whole in one call.
  for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
}

std::string TerminalModel::RowText(int row) const {
  std::string text;
  for (const ShownCell& c : cells_[row - 1]) text += c.glyph;
  return text;
}

// Gives "column,row" of the first cell in reading order that has a colour or one of these
// attributes, or an empty string.
std::string TerminalModel::FirstCellNotPlain() const {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ShownCell& c = At(column, row);
      if (c.fg != kDefaultColour || c.bg != kDefaultColour || c.bold || c.reverse || c.lineDrawing)
        return std::to_string(column) + "," + std::to_string(row);
    }
  return "";
}

size_t TerminalModel::Step(std::string_view b, size_t i) {
  auto c = static_cast<uint8_t>(b[i]);
  switch (c) {
    case 0x1B:
      return Escape(b, i);
    case '\r':
      column_ = 1;
      // Moving the cursor cancels a wrap that waits after the last column; otherwise the next
      // character would still start a new line.
      pendingWrap_ = false;
      return i + 1;
    case '\n':
      LineFeed();
      return i + 1;
    case '\b':
      if (column_ > 1) --column_;
      pendingWrap_ = false;
      return i + 1;
    case '\t':
      // Tab stops are eight apart: columns 1 to 8 go to 9, and 9 goes to 17. Past the last stop
      // the cursor stays at the right edge.
      column_ = std::min(kScreenColumns, (column_ - 1) / 8 * 8 + 9);
      pendingWrap_ = false;
      return i + 1;
    case 0x0E:
      // Shifting changes which of the two character sets applies, not what the sets hold; Put
      // looks that up for each character.
      shifted_ = true;
      return i + 1;
    case 0x0F:
      shifted_ = false;
      return i + 1;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) {
    Fail("control byte " + Printable(b.substr(i, 1)));
    return i + 1;
  }
  // The first byte of a UTF-8 character tells its length, and the whole character fills one cell:
  // 0xE2 starts three bytes that move the cursor by one column.
  size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  Put(std::string(b.substr(i, length)));
  return i + length;
}

// Takes the index of the escape byte and returns the index after the sequence. Length checks come
// before each read, so a sequence cut by the end is reported and not read past.
size_t TerminalModel::Escape(std::string_view b, size_t i) {
  if (i + 1 >= b.size()) {
    Fail("escape cut short");
    return i + 1;
  }
  switch (b[i + 1]) {
    case '(':
    case ')':
      if (i + 2 >= b.size()) {
        Fail("escape cut short");
        return i + 2;
      }
      (b[i + 1] == '(' ? g0LineDrawing_ : g1LineDrawing_) = b[i + 2] == '0';
      return i + 3;
    case '7':
      savedColumn_ = column_;
      savedRow_ = row_;
      return i + 2;
    case '8':
      column_ = savedColumn_;
      row_ = savedRow_;
      pendingWrap_ = false;
      return i + 2;
    case 'M':
      ReverseLineFeed();
      return i + 2;
    case 'D':
      LineFeed();
      return i + 2;
    case '=':
    case '>':  // keypad modes
      keypadApplication_ = b[i + 1] == '=';
      return i + 2;
    case 'P':  // a control string (a question to the terminal): up to ST
    case ']': {
      const size_t st = b.find("\x1b\\", i + 2), bell = b.find('\a', i + 2);
      // A control string ends at ST or BEL, whichever comes first. A missing one counts as size +
      // 1, beyond where a real end can be, so a result above the size means that neither was
      // found.
      const size_t after = std::min(st == std::string_view::npos ? b.size() + 1 : st + 2,
                                    bell == std::string_view::npos ? b.size() + 1 : bell + 1);
      if (after > b.size()) {
        Fail("control string cut short");
        return b.size();
      }
      // Kept with its introducer and its end, so that a test can see exactly what was asked.
      questions_.emplace_back(b.substr(i, after - i));
      return after;
    }
    case '[':
      break;
    default:
      Fail("unexpected escape " + Printable(b.substr(i, 4)));
      return i + 2;
  }
  // A CSI has parameter bytes, then intermediate bytes, then one final byte. "ESC[2 q" splits into
  // "2", a space and q; "ESC[?25l" into "?25", nothing and l.
  size_t j = i + 2;
  std::string parameters, intermediates;
  while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) parameters += b[j++];
  while (j < b.size() && b[j] >= 0x20 && b[j] <= 0x2F) intermediates += b[j++];
  if (j >= b.size()) {
    Fail("CSI cut short");
    return j;
  }
  Csi(parameters, intermediates, b[j]);
  return j + 1;
}

void TerminalModel::Csi(const std::string& parameters, const std::string& intermediates,
                        char final) {
  bool isPrivate = !parameters.empty() && parameters[0] == '?';
  std::vector<int> n = Numbers(isPrivate ? parameters.substr(1) : parameters);
  // A missing or zero parameter counts as 1, so "ESC[H" goes to the top left corner and "ESC[C"
  // moves by one.
  auto arg = [&n](size_t k) { return k < n.size() && n[k] > 0 ? n[k] : 1; };
  auto what = [&] { return "CSI " + parameters + intermediates + final; };
  // The cursor shape is the one sequence taken with an intermediate byte, so it comes before the
  // check that refuses the others.
  if (intermediates == " " && final == 'q') {
    shape_ = n[0] < 0 ? 0 : n[0];
    return;
  }
  if (!intermediates.empty()) {
    Fail("unexpected " + what());
    return;
  }
  if (isPrivate) {
    if (final != 'h' && final != 'l') {
      Fail("unexpected " + what());
      return;
    }
    // One sequence may switch several modes, and they are taken in order.
    for (int mode : n) {
      if (mode == 25) {
        cursorVisible_ = final == 'h';
      } else if (mode == 1) {
        cursorKeysApplication_ = final == 'h';
      } else if (mode == 1000 || mode == 1006) {
        (mode == 1000 ? mouseButtons_ : mouseSgr_) = final == 'h';
      } else if (mode == 1049 && final == 'h') {  // the alternate screen, cleared
        // The cursor position is saved but not moved; the erased cells count in erased_ like
        // others.
        savedColumn_ = column_;
        savedRow_ = row_;
        for (int r = 1; r <= kScreenRows; ++r) Erase(r, 1, kScreenColumns);
      } else if (mode != 12 && !(mode == 7 && final == 'h')) {
        Fail("unexpected " + what());  // beyond cursor keys, blinking, margins on
      }
    }
    return;
  }
  if (final == 'm') {
    Sgr(n);
    return;
  }
  if ((final == 'h' || final == 'l') && n.size() == 1 && n[0] == 4) {  // insertion mode
    inserting_ = final == 'h';
    return;
  }
  if (final == 't') return;  // window operations
  if (final == 'c' && (n.empty() || n[0] <= 0)) {  // device attributes asked
    questions_.push_back("CSI c");
    return;
  }
  // The sequences handled above leave a waiting wrap alone, so a colour change after the last
  // column does not lose it. Those below cancel it.
  pendingWrap_ = false;
  const int count = arg(0);
  switch (final) {
    case 'H':
    case 'f':
      // Positions beyond the screen stop at its edge.
      row_ = std::min(kScreenRows, arg(0));
      column_ = std::min(kScreenColumns, arg(1));
      break;
    case 'G':
    case '`':
      column_ = std::min(kScreenColumns, count);
      break;
    case 'd':
      row_ = std::min(kScreenRows, count);
      break;
    case 'C':
      column_ = std::min(kScreenColumns, column_ + count);
      break;
    case 'D':
      column_ = std::max(1, column_ - count);
      break;
    case 'A':
      // A cursor inside or below the region stops at its top margin, one above it at row 1. With
      // the top at 3, row 5 moved up by 9 ends at 3, while row 2 ends at 1.
      row_ = std::max(row_ >= top_ ? top_ : 1, row_ - count);
      break;
    case 'B':
      row_ = std::min(row_ <= bottom_ ? bottom_ : kScreenRows, row_ + count);
      break;
    case 'J': {
      // Left out means 0 here, not 1, so arg() cannot be used.
      int mode = n[0] < 0 ? 0 : n[0];
      if (mode == 0) {
        Erase(row_, column_, kScreenColumns);
        for (int r = row_ + 1; r <= kScreenRows; ++r) Erase(r, 1, kScreenColumns);
      } else if (mode == 1) {
        // The rows above go whole, and the cursor's own row up to and including the cursor. The
        // cursor stays where it is.
        for (int r = 1; r < row_; ++r) Erase(r, 1, kScreenColumns);
        Erase(row_, 1, column_);
      } else if (mode == 2) {
        for (int r = 1; r <= kScreenRows; ++r) Erase(r, 1, kScreenColumns);
      } else {
        Fail("unexpected " + what());
      }
      break;
    }
    case 'K': {
      int mode = n[0] < 0 ? 0 : n[0];
      if (mode == 0)
        Erase(row_, column_, kScreenColumns);
      else if (mode == 1)
        Erase(row_, 1, column_);
      else if (mode == 2)
        Erase(row_, 1, kScreenColumns);
      else
        Fail("unexpected " + what());
      break;
    }
    case 'X':
      // The cursor's cell is the first one erased: a count of 3 at column 10 clears 10 to 12.
      Erase(row_, column_, std::min(kScreenColumns, column_ + count - 1));
      break;
    case '@': {
      Row& line = cells_[row_ - 1];
      // Limited to the cells from the cursor to the edge, which keeps the iterators inside the
      // row. In a row of 80, column 79 allows 2.
      int shift = std::min(count, kScreenColumns - column_ + 1);
      // The ranges overlap and move to the right, so copying goes from the end; from the front it
      // would read cells already overwritten.
      std::move_backward(line.begin() + column_ - 1, line.end() - shift, line.end());
      std::fill(line.begin() + column_ - 1, line.begin() + column_ - 1 + shift, Blank());
      break;
    }
    case 'P': {
      Row& line = cells_[row_ - 1];
      int shift = std::min(count, kScreenColumns - column_ + 1);
      // Here the cells move to the left, so copying from the front is right, and the gap opens at
      // the end of the row.
      std::move(line.begin() + column_ - 1 + shift, line.end(), line.begin() + column_ - 1);
      std::fill(line.end() - shift, line.end(), Blank());
      break;
    }
    case 'L':
    case 'M':
      // Lines move just between the cursor and the bottom margin, and a cursor outside the region
      // moves none. One sequence counts as one scroll, however many lines it moves.
      if (row_ >= top_ && row_ <= bottom_) {
        if (final == 'L')
          ScrollDown(row_, bottom_, count);
        else
          ScrollUp(row_, bottom_, count);
        ++scrolls_;
      }
      column_ = 1;
      break;
    case 'S':
    case 'T':
      if (final == 'T')
        ScrollDown(top_, bottom_, count);
      else
        ScrollUp(top_, bottom_, count);
      ++scrolls_;
      break;
    case 'r':
      top_ = arg(0);
      // A missing or zero bottom means the last row, and one beyond the screen is cut to it.
      bottom_ = n.size() > 1 && n[1] > 0 ? std::min(n[1], kScreenRows) : kScreenRows;
      // A region needs at least two rows. After the failure the full screen is used, so that later
      // scrolling has valid margins.
      if (top_ >= bottom_) {
        Fail("scrolling region " + what());
        top_ = 1;
        bottom_ = kScreenRows;
      }
      // Setting the region also sends the cursor to the top left corner.
      row_ = column_ = 1;
      break;
    case 'b':
      // Each repeat goes through Put, so it takes the current pen and can wrap or scroll like a
      // character sent.
      for (int k = 0; k < count; ++k) Put(lastGlyph_);
      break;
    default:
      Fail("unexpected " + what());
  }
}

// Changes the pen, not the cells. Basic colours are stored as 0 to 7, bright ones as 8 to 15, the
// 256-colour palette from 256 up and direct colours with bit 24 set, so the kinds cannot be
// mistaken for one another.
void TerminalModel::Sgr(const std::vector<int>& n) {
  for (size_t k = 0; k < n.size(); ++k) {
    // "ESC[m" arrives as a single -1 and so resets the pen like 0.
    int p = n[k] < 0 ? 0 : n[k];
    if (p == 0) pen_ = ShownCell{};
    else if (p == 1) pen_.bold = true;
    else if (p == 22) pen_.bold = false;
    else if (p == 4) pen_.underline = true;
    else if (p == 24) pen_.underline = false;
    else if (p == 5) pen_.blink = true;
    else if (p == 25) pen_.blink = false;
    else if (p == 7) pen_.reverse = true;
    else if (p == 27) pen_.reverse = false;
    else if (p >= 30 && p <= 37) pen_.fg = p - 30;
    else if (p >= 90 && p <= 97) pen_.fg = p - 90 + 8;
    else if (p == 39) pen_.fg = kDefaultColour;
    else if (p >= 40 && p <= 47) pen_.bg = p - 40;
    else if (p >= 100 && p <= 107) pen_.bg = p - 100 + 8;
    else if (p == 49) pen_.bg = kDefaultColour;
    else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
      (p == 38 ? pen_.fg : pen_.bg) = 256 + n[k + 2];
      // Steps over the two operands, which would otherwise be read as attributes; the loop steps
      // over the 38 or 48. 38;5;196 stores 452.
      k += 2;
    } else if ((p == 38 || p == 48) && k + 4 < n.size() && n[k + 1] == 2) {
      (p == 38 ? pen_.fg : pen_.bg) = 0x1000000 | n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4];
      // Four operands follow here. 38;2;255;128;0 stores 0x1FF8000.
      k += 4;
    } else {
      Fail("unexpected SGR " + std::to_string(p));
    }
  }
}

ShownCell TerminalModel::Blank() {
  ShownCell blank;
  // An erased cell takes at most the background from the pen; its other attributes are the
  // defaults.
  if (backColourErase_) blank.bg = pen_.bg;
  return blank;
}

void TerminalModel::Erase(int row, int fromColumn, int toColumn) {
  // Terminals may differ in what such an erase leaves behind, so it is reported, though the cells
  // are still cleared.
  if (pen_.underline || pen_.reverse) Fail("erase with underline or reverse in the pen");
  for (int column = fromColumn; column <= toColumn; ++column) {
    cells_[row - 1][column - 1] = Blank();
    ++erased_;
  }
}

void TerminalModel::ScrollUp(int top, int bottom, int count) {
  for (int k = 0; k < count; ++k) {
    // Rows are numbered from 1, so cells_[r] is the row below r. Going downwards reads each row
    // before it is overwritten.
    for (int r = top; r < bottom; ++r) cells_[r - 1] = cells_[r];
    cells_[bottom - 1].fill(Blank());
  }
}

void TerminalModel::ScrollDown(int top, int bottom, int count) {
  for (int k = 0; k < count; ++k) {
    // Goes upwards from the bottom for the same reason: from the top, one row would be copied into
    // all the others.
    for (int r = bottom; r > top; --r) cells_[r - 1] = cells_[r - 2];
    cells_[top - 1].fill(Blank());
  }
}

void TerminalModel::LineFeed() {
  // Scrolling happens just at the bottom margin. Below the region the cursor moves down and stops
  // at the last row. The column is kept in every case.
  if (row_ == bottom_) {
    ++scrolls_;
    ScrollUp(top_, bottom_, 1);
  } else if (row_ < kScreenRows) {
    ++row_;
  }
}

void TerminalModel::ReverseLineFeed() {
  // The mirror of LineFeed: the region scrolls down at its top margin, and above it the cursor
  // stops at row 1.
  if (row_ == top_) {
    ++scrolls_;
    ScrollDown(top_, bottom_, 1);
  } else if (row_ > 1) {
    --row_;
  }
}

void TerminalModel::Put(std::string glyph) {
  // The wrap left by the last column happens now, before the cell is chosen, so filling the bottom
  // right corner does not scroll until another character follows.
  if (pendingWrap_) {
    column_ = 1;
    LineFeed();
    pendingWrap_ = false;
  }
  if (inserting_) {
    Row& line = cells_[row_ - 1];
    // Makes room for one cell; the last cell of the row falls off.
    std::move_backward(line.begin() + column_ - 1, line.end() - 1, line.end());
  }
  ShownCell& cell = cells_[row_ - 1][column_ - 1];
  // The pen replaces the whole cell, so the character and its set must be written after it.
  cell = pen_;
  cell.glyph = glyph;
  cell.lineDrawing = shifted_ ? g1LineDrawing_ : g0LineDrawing_;
  lastGlyph_ = std::move(glyph);
  if (column_ < kScreenColumns) {
    // After the last column the two kinds of terminal part: one wraps at once, which scrolls on
    // the bottom row, and the other keeps the cursor there and remembers the wrap.
    ++column_;
  } else if (wrapsImmediately_) {
    column_ = 1;
    LineFeed();
  } else {
    pendingWrap_ = true;
  }
}

// Gives the number that Sgr would have stored for this PC colour, so the two can be compared
// directly. A bright colour whose ansi is 1 gives 1 at eight colours, where its brightness is
// lost, and 9 at sixteen.
int ColourCode(ColourDepth depth, int pc) {
  const PcColour& c = kPcPalette[pc];
  switch (depth) {
    case ColourDepth::Ansi8:
      return c.ansi;
    case ColourDepth::Ansi16:
      return c.ansi + (c.bright ? 8 : 0);
    case ColourDepth::Xterm256:
      return 256 + c.xterm256;
    case ColourDepth::TrueColour:
      return 0x1000000 | c.red << 16 | c.green << 8 | c.blue;
    case ColourDepth::Monochrome:
      break;
  }
  return kDefaultColour;
}

std::string Utf8Of(uint8_t pc) {
  // CP437 codes 0 and 255 show as blanks, so they are expected as spaces.
  if (pc == 0 || pc == 255) pc = ' ';
  char bytes[3];
  return std::string(bytes, static_cast<size_t>(EncodeUtf8(pc, bytes)));
}

// Describes the first difference in reading order, or returns an empty string when the cells
// agree. What is compared depends on what the profile can show, and a blank is not held to a
// foreground it cannot display.
std::string ScreenMismatch(const TerminalModel& shown, const uint8_t* screen,
                           const TerminalProfile& p) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      // On a terminal that wraps at once, writing the last cell would scroll the screen, so its
      // content is not compared.
      if (p.wrapsImmediately && row == kScreenRows && column == kScreenColumns) continue;
      int i = ((row - 1) * kScreenColumns + column - 1) * 2;
      uint8_t ch = screen[i], attr = screen[i + 1];
      const ShownCell& cell = shown.At(column, row);
      auto where = [column, row] {
        return "cell (" + std::to_string(column) + "," + std::to_string(row) + ") ";
      };
      bool blank = ch == ' ' || ch == 0 || ch == 255;
      if (p.colours == ColourDepth::Monochrome) {
        // Drops the intensity bit 0x08 and the blink bit 0x80 before the colours are judged: 0xF0
        // leaves 0x70, which is reverse and blinks.
        uint8_t colours = attr & 0x77;
        bool invisible = colours == 0;
        bool reverse = colours == 0x70, underline = colours == 0x01;
        if (invisible) blank = true;
        // Checked for blanks too, because reverse and underline show without a character.
        if (cell.reverse != reverse || cell.underline != underline)
          return where() + "reverse/underline wrong";
        if (!blank && (cell.bold != ((attr & 0x08) != 0) || cell.blink != ((attr & 0x80) != 0)))
          return where() + "bold/blink wrong";
        if (blank && cell.glyph != " ") return where() + "should be blank";
      } else {
        // Three bits make the background, as the top bit means blink: 0x9E is background 1,
        // foreground 14, blinking.
        if (cell.bg != ColourCode(p.colours, (attr >> 4) & 7)) return where() + "background wrong";
        if (blank && cell.glyph != " ") return where() + "should be blank";
        if (!blank && cell.fg != ColourCode(p.colours, attr & 0x0F))
          return where() + "foreground wrong";
        if (!blank && cell.blink != ((attr & 0x80) != 0)) return where() + "blink wrong";
        // With eight colours the code is the same for a dark colour and its bright form, so bold
        // has to carry the difference.
        if (!blank && p.colours == ColourDepth::Ansi8 && cell.bold != ((attr & 0x08) != 0))
          return where() + "brightness wrong";
      }
      if (p.glyphs == GlyphSet::Utf8 && !blank && cell.glyph != Utf8Of(ch))
        return where() + "glyph " + cell.glyph + " for " + std::to_string(ch);
      if (p.glyphs != GlyphSet::Utf8 && static_cast<uint8_t>(cell.glyph[0]) >= 0x80)
        return where() + "non-ASCII byte sent";
      // ASCII must arrive as itself and outside the line-drawing set, where letters such as q
      // would show as lines.
      bool ascii = ch > ' ' && ch < 0x7F;
      if (!blank && ascii &&
          (cell.glyph != std::string(1, static_cast<char>(ch)) || cell.lineDrawing))
        return where() + "ASCII character wrong";
      bool box = ch == 179 || ch == 196 || ch == 218 || ch == 221 || ch == 222;
      if (!blank && p.glyphs == GlyphSet::LineDrawing && box && !cell.lineDrawing)
        return where() + "box character outside the line-drawing set";
    }
  return "";
}

}  // namespace vantor::testing

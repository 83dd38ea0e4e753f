// The screen presenter: each frame as the least that turns the terminal's
// picture (its shadow) into the virtual screen.
#include "platform/terminal_output.h"

#include "platform/terminal_glyphs.h"
#include "platform/terminal_style.h"
#include "platform/terminfo.h"

namespace vantor {

namespace {

constexpr uint8_t kBlank = ' ';

}  // namespace

// Formats the short moves ahead of need. The tables are indexed from 1 and entry 0 stays empty.
// The address capabilities count from 0, so column 1 is formatted as 0, while cursorRightBy takes
// a distance and gets it unchanged.
ScreenPresenter::ScreenPresenter(const TerminalProfile& profile) : profile_(profile) {
  FillGlyphs(profile_, glyphText_, glyphInSet_);
  for (int column = 1; column <= kScreenColumns; ++column) {
    columnMoves_[column] = FormatCapability(profile_.columnAddress, column - 1);
    rightMoves_[column] = FormatCapability(profile_.cursorRightBy, column);
  }
  for (int row = 1; row <= kScreenRows; ++row)
    rowMoves_[row] = FormatCapability(profile_.rowAddress, row - 1);
  shapeUnderline_ = FormatCapability(profile_.cursorShape, 3);  // blinking underline
  Invalidate();
}

void ScreenPresenter::Invalidate() {
  // A look has 16 bits, so none equals this 32-bit value and the next Frame finds each cell
  // changed.
  shadow_.fill(kUnknown);
  penKnown_ = false;
  cursorKnown_ = false;
  cursorShown_ = -1;
  // Unknown makes PutGlyph send a switch before its first glyph, whichever set that glyph needs.
  charset_ = profile_.glyphs == GlyphSet::LineDrawing ? Charset::Unknown : Charset::Normal;
}

void ScreenPresenter::Clear(std::string& out) {
  out += profile_.resetAttributes;
  out += profile_.clearScreen;
  if (profile_.glyphs == GlyphSet::LineDrawing) out += profile_.enableLineDrawing;
  Invalidate();
  cursorKnown_ = true;  // clearing homes the cursor
  cursorColumn_ = cursorRow_ = 1;
}

// Reduces a cell to what can be seen of it, so that cells that look alike compare equal and are
// not redrawn. In colour, a blank with attribute 0x1F or 0x17 becomes 0x2010: only the background
// bits survive.
uint16_t ScreenPresenter::LookOf(uint8_t character, uint8_t attribute) const {
  uint8_t glyph = (character == 0 || character == 255) ? kBlank : character;
  uint8_t style = attribute;
  if (profile_.colours == ColourDepth::Monochrome) {
    uint8_t colours = attribute & 0x77;
    if (colours == 0x00) return kBlank << 8;  // 00 08 80 88: nothing shows
    style = 0;
    if (colours == 0x70) style |= kMonoReverse;
    if (colours == 0x01) style |= kMonoUnderline;
    if (attribute & 0x08) style |= kMonoBold;
    if (attribute & 0x80) style |= kMonoBlink;
  }
  uint16_t look = static_cast<uint16_t>(glyph << 8 | style);
  return static_cast<uint16_t>(look & (0xFF00 | CareOf(look)));
}

uint8_t ScreenPresenter::CareOf(uint16_t look) const {
  if ((look >> 8) != kBlank) return 0xFF;
  // A blank shows only its background (or, in monochrome, reverse and underline).
  return profile_.colours == ColourDepth::Monochrome ? (kMonoUnderline | kMonoReverse) : 0x70;
}

// The pen may differ in bits the look ignores: pen 0x1E fits the blank 0x2010, since (0x1E ^ 0x10)
// & 0x70 is 0. The 8-bit mask also drops the look's glyph byte.
bool ScreenPresenter::PenFits(uint16_t look) const {
  return penKnown_ && ((pen_ ^ look) & CareOf(look)) == 0;
}

void ScreenPresenter::SetPen(uint16_t look, std::string& out) {
  if (PenFits(look)) return;
  uint8_t care = CareOf(look);
  auto style = static_cast<uint8_t>(look & 0xFF);
  // Bits a blank ignores keep the pen's value, which can save a change later. With pen 0x1E and
  // look 0x2040 the new pen is 0x4E, so text in 0x4E after the blank needs no new style.
  auto to = penKnown_ ? static_cast<uint8_t>((pen_ & ~care) | (style & care)) : style;
  AppendStyle(profile_, pen_, to, penKnown_, out);
  pen_ = to;
  penKnown_ = true;
  // A reset of the attributes may also leave the line-drawing set.
  if (profile_.colours == ColourDepth::Monochrome && !profile_.ansiAttributes &&
      charset_ == Charset::LineDrawing)
    charset_ = Charset::Unknown;
}

void ScreenPresenter::PutGlyph(uint8_t glyph, std::string& out) {
  if (glyphInSet_[glyph]) {
    if (charset_ != Charset::LineDrawing) out += profile_.enterLineDrawing;
    charset_ = Charset::LineDrawing;
  } else if (charset_ != Charset::Normal) {
    out += profile_.exitLineDrawing;
    charset_ = Charset::Normal;
  }
  out += glyphText_[glyph];
}

// Going over cells with their own glyphs moves the cursor without changing the picture, which
// holds only where the shadow already matches. Columns count from 0 here and the row is the
// cursor's. On false, out may hold part of the run, so the caller passes a scratch string.
bool ScreenPresenter::Resend(const uint16_t* rowLooks, int first, int last,
                             std::string& out) const {
  if (charset_ == Charset::Unknown) return false;
  int row = cursorRow_ - 1;
  for (int column = first; column < last; ++column) {
    uint16_t look = rowLooks[column];
    if (shadow_[row * kScreenColumns + column] != look || !PenFits(look)) return false;
    if (glyphInSet_[look >> 8] != (charset_ == Charset::LineDrawing)) return false;
    out += glyphText_[look >> 8];
  }
  return true;
}

const std::string& ScreenPresenter::AddressOf(int column, int row) const {
  std::string& address = addresses_[(row - 1) * kScreenColumns + column - 1];
  if (address.empty()) address = FormatCapability(profile_.cursorAddress, row - 1, column - 1);
  return address;
}

// Joins a row move and a column move, and sends them only when together they are shorter than the
// full address. An unknown cursor, or a move the terminal lacks, leaves the full address as the
// one way.
void ScreenPresenter::MoveTo(int column, int row, const uint16_t* rowLooks, std::string& out) {
  if (cursorKnown_ && cursorColumn_ == column && cursorRow_ == row) return;
  const std::string& address = AddressOf(column, row);
  std::string relative;
  bool usable = cursorKnown_;
  int from = cursorColumn_;
  if (usable && from > kScreenColumns) {  // just past the last column
    usable = !profile_.carriageReturn.empty();
    relative += profile_.carriageReturn;
    from = 1;
  }
  if (usable && row != cursorRow_) {
    if (row == cursorRow_ + 1 && !profile_.cursorDown.empty())
      relative += profile_.cursorDown;
    else if (!rowMoves_[row].empty())
      relative += rowMoves_[row];
    else
      usable = false;
  }
  if (usable && column != from) {
    std::string best = columnMoves_[column];
    // An empty candidate means there is no such move to send; on equal length the earlier one
    // stays.
    auto consider = [&best](const std::string& candidate) {
      if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = candidate;
    };
    if (column == 1) consider(profile_.carriageReturn);
    if (column > from) {
      consider(rightMoves_[column - from]);
      if (column == from + 1) consider(profile_.cursorRight);
      std::string resent;
      // From column 10 to 12 this resends the cells at index 9 and 10. The row must be unchanged,
      // because Resend reads the row the cursor is still on.
      if (row == cursorRow_ && Resend(rowLooks, from - 1, column - 1, resent)) consider(resent);
    } else if (!profile_.cursorLeft.empty() && from - column <= 4) {
      std::string left;
      for (int i = column; i < from; ++i) left += profile_.cursorLeft;
      consider(left);
    }
    usable = !best.empty();
    relative += best;
  }
  out += usable && relative.size() < address.size() ? relative : address;
  cursorKnown_ = true;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void ScreenPresenter::Frame(const uint8_t* screen, int cursorColumn, int cursorRow,
                            bool cursorVisible, std::string& out) {
  std::array<uint16_t, kCells> looks;
  for (int i = 0; i < kCells; ++i) looks[i] = LookOf(screen[2 * i], screen[2 * i + 1]);

  for (int row = 1; row <= kScreenRows; ++row) {
    const uint16_t* rowLooks = &looks[(row - 1) * kScreenColumns];
    for (int column = 1; column <= kScreenColumns; ++column) {
      int i = (row - 1) * kScreenColumns + column - 1;
      if (shadow_[i] == looks[i]) continue;
      // Where writing the last cell would scroll the terminal, it stays as it is.
      if (profile_.wrapsImmediately && i == kCells - 1) continue;
      MoveTo(column, row, rowLooks, out);
      SetPen(looks[i], out);
      PutGlyph(static_cast<uint8_t>(looks[i] >> 8), out);
      shadow_[i] = looks[i];
      // After the last column the terminal either wraps at once, so the place is forgotten and the
      // next move uses a full address, or the cursor counts as at kScreenColumns + 1, which MoveTo
      // leaves by a carriage return or an address.
      if (++cursorColumn_ > kScreenColumns && profile_.wrapsImmediately) cursorKnown_ = false;
    }
  }

  // A hidden cursor need not be moved, but a terminal that cannot hide it still shows it, so there
  // it is placed as well.
  bool placeCursor = cursorVisible || profile_.hideCursor.empty();
  // A position off the screen would index outside the move tables; the cursor then stays where
  // drawing left it.
  if (placeCursor && cursorColumn >= 1 && cursorColumn <= kScreenColumns && cursorRow >= 1 &&
      cursorRow <= kScreenRows)
    MoveTo(cursorColumn, cursorRow, &looks[(cursorRow - 1) * kScreenColumns], out);
  if (cursorVisible && cursorShown_ != 1) {
    out += profile_.showCursor;
    if (!shapeUnderline_.empty()) {
      out += shapeUnderline_;
      shapeSent_ = true;
    }
    cursorShown_ = 1;
  } else if (!cursorVisible && cursorShown_ != 0) {
    out += profile_.hideCursor;
    cursorShown_ = 0;
  }
}

void ScreenPresenter::Leave(int cursorColumn, int cursorRow, std::string& out) const {
  if (charset_ != Charset::Normal) out += profile_.exitLineDrawing;
  out += profile_.resetAttributes;
  out += profile_.showCursor;
  if (shapeSent_) out += profile_.cursorShapeReset;
  int row = cursorRow < 1 ? 1 : (cursorRow > kScreenRows ? kScreenRows : cursorRow);
  // Column 1 comes first because a newline in raw mode only moves down. A cursor at column 5 of
  // row 3 thus ends at column 1 of row 4.
  out += AddressOf(1, row);
  if (cursorColumn > 1) out += '\n';  // the next line, scrolling at the terminal's bottom
}

std::string ScreenPresenter::PlainText(const uint8_t* screen) const {
  std::string out;
  size_t used = 0;  // up to the last row with text
  for (int row = 0; row < kScreenRows; ++row) {
    std::string line;
    size_t lineUsed = 0;
    for (int column = 0; column < kScreenColumns; ++column) {
      uint8_t c = screen[2 * (row * kScreenColumns + column)];
      if (c == 0 || c == 255) c = kBlank;
      if (profile_.glyphs == GlyphSet::Utf8)
        line += glyphText_[c];
      else
        line += AsciiStandIn(c);
      // Measured in bytes, not columns, since a glyph in UTF-8 can take several.
      if (c != kBlank) lineUsed = line.size();
    }
    line.resize(lineUsed);
    out += line;
    out += "\r\n";
    // Blank rows between lines of text stay as empty lines; those after the last text are cut.
    if (lineUsed > 0) used = out.size();
  }
  out.resize(used);
  return out;
}

}  // namespace vantor

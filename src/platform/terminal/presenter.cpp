// The screen presenter: each frame as the least that turns the terminal's
// picture (its shadow) into the virtual screen.
#include "platform/terminal/presenter.h"

#include "platform/terminal/glyphs.h"
#include "platform/terminal/style.h"
#include "platform/terminal/terminfo.h"

namespace vantor {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint16_t kPlainBlank = kBlank << 8;  // a blank without bold, underline, blink, reverse

// What writing blanks over columns [first, last] of a row costs beyond the
// move to the first and the pen: a byte for each cell that changes, and
// across a gap of cells that stay the cheaper of resending them and a move
// (some four bytes).
int BlankBytes(const uint32_t* shownRow, uint16_t look, int first, int last) {
  int bytes = 0, gap = 0;
  for (int column = first; column <= last; ++column) {
    if (shownRow[column - 1] == look) {
      ++gap;
      continue;
    }
    bytes += 1 + (gap < 4 ? gap : 4);
    gap = 0;
  }
  return bytes;
}

}  // namespace

ScreenPresenter::ScreenPresenter(const TerminalProfile& profile)
    : profile_(profile),
      cursorAddress_(profile.cursorAddress, 2),
      eraseCharacters_(profile.eraseCharacters, 1) {
  FillGlyphs(profile_, glyphText_, glyphInSet_);
  const CapabilityTemplate columnAddress(profile_.columnAddress, 1);
  const CapabilityTemplate cursorRightBy(profile_.cursorRightBy, 1);
  const CapabilityTemplate rowAddress(profile_.rowAddress, 1);
  for (int column = 1; column <= kScreenColumns; ++column) {
    columnMoves_[column] = columnAddress.Filled(column - 1);
    rightMoves_[column] = cursorRightBy.Filled(column);
  }
  for (int row = 1; row <= kScreenRows; ++row) rowMoves_[row] = rowAddress.Filled(row - 1);
  shapeUnderline_ = FormatCapability(profile_.cursorShape, 3);  // blinking underline
  Invalidate();
}

void ScreenPresenter::UseColours(ColourDepth colours) {
  profile_.colours = colours;
  Invalidate();
}

void ScreenPresenter::LeaveMouse() {
  if (profile_.mouseOn.empty()) return;
  profile_.mouseOn.clear();
  mouseOffDue_ = true;
}

void ScreenPresenter::Invalidate() {
  shown_.looks.fill(kUnknown);
  shown_.penKnown = false;
  shown_.cursorKnown = false;
  cursorShown_ = -1;
  shown_.charset = profile_.glyphs == GlyphSet::LineDrawing ? Charset::Unknown : Charset::Normal;
}

void ScreenPresenter::Clear(std::string& out) {
  out += profile_.resetAttributes;
  out += profile_.clearScreen;
  if (profile_.glyphs == GlyphSet::LineDrawing) out += profile_.enableLineDrawing;
  out += profile_.keypadTransmit;
  out += profile_.mouseOn;
  Invalidate();
  // Every cell is a blank in the default colours; in monochrome that is the
  // plain blank, and the reset pen is the plain style.
  const bool monochrome = profile_.colours == ColourDepth::Monochrome;
  shown_.looks.fill(monochrome ? kPlainBlank : kDefaultBlank);
  shown_.penKnown = monochrome;
  shown_.pen = 0;
  shown_.cursorKnown = true;  // clearing homes the cursor
  shown_.cursorColumn = shown_.cursorRow = 1;
}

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

bool ScreenPresenter::PenFits(uint16_t look) const {
  return shown_.penKnown && ((shown_.pen ^ look) & CareOf(look)) == 0;
}

void ScreenPresenter::SetPen(uint16_t look, std::string& out) {
  if (PenFits(look)) return;
  uint8_t care = CareOf(look);
  auto style = static_cast<uint8_t>(look & 0xFF);
  auto to = shown_.penKnown ? static_cast<uint8_t>((shown_.pen & ~care) | (style & care)) : style;
  AppendStyle(profile_, shown_.pen, to, shown_.penKnown, out);
  shown_.pen = to;
  shown_.penKnown = true;
  // A reset of the attributes may also leave the line-drawing set.
  if (profile_.colours == ColourDepth::Monochrome && !profile_.ansiAttributes &&
      shown_.charset == Charset::LineDrawing)
    shown_.charset = Charset::Unknown;
}

void ScreenPresenter::PutGlyph(uint8_t glyph, std::string& out) {
  if (glyphInSet_[glyph]) {
    if (shown_.charset != Charset::LineDrawing) out += profile_.enterLineDrawing;
    shown_.charset = Charset::LineDrawing;
  } else if (shown_.charset != Charset::Normal) {
    out += profile_.exitLineDrawing;
    shown_.charset = Charset::Normal;
  }
  out += glyphText_[glyph];
}

bool ScreenPresenter::Resend(const uint16_t* rowLooks, int first, int last,
                             std::string& out) const {
  if (shown_.charset == Charset::Unknown) return false;
  int row = shown_.cursorRow - 1;
  for (int column = first; column < last; ++column) {
    uint16_t look = rowLooks[column];
    if (shown_.looks[row * kScreenColumns + column] != look || !PenFits(look)) return false;
    if (glyphInSet_[look >> 8] != (shown_.charset == Charset::LineDrawing)) return false;
    out += glyphText_[look >> 8];
  }
  return true;
}

std::string ScreenPresenter::AddressOf(int column, int row) const {
  if (cursorAddress_.templated()) return cursorAddress_.Filled(row - 1, column - 1);
  if (addresses_.empty()) addresses_.resize(kCells);
  std::string& address = addresses_[(row - 1) * kScreenColumns + column - 1];
  if (address.empty()) cursorAddress_.Fill(address, row - 1, column - 1);
  return address;
}

void ScreenPresenter::MoveTo(int column, int row, const uint16_t* rowLooks, std::string& out) {
  if (shown_.cursorKnown && shown_.cursorColumn == column && shown_.cursorRow == row) return;
  const std::string address = AddressOf(column, row);
  std::string relative;
  bool usable = shown_.cursorKnown;
  int from = shown_.cursorColumn;
  if (usable && from > kScreenColumns) {  // just past the last column
    usable = !profile_.carriageReturn.empty();
    relative += profile_.carriageReturn;
    from = 1;
  }
  if (usable && row != shown_.cursorRow) {
    if (row == shown_.cursorRow + 1 && !profile_.cursorDown.empty())
      relative += profile_.cursorDown;
    else if (!rowMoves_[row].empty())
      relative += rowMoves_[row];
    else
      usable = false;
  }
  if (usable && column != from) {
    std::string best = columnMoves_[column];
    auto consider = [&best](const std::string& candidate) {
      if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = candidate;
    };
    if (column == 1) consider(profile_.carriageReturn);
    if (column > from) {
      consider(rightMoves_[column - from]);
      if (column == from + 1) consider(profile_.cursorRight);
      std::string resent;
      if (row == shown_.cursorRow && Resend(rowLooks, from - 1, column - 1, resent)) consider(resent);
    } else if (!profile_.cursorLeft.empty() && from - column <= 4) {
      std::string left;
      for (int i = column; i < from; ++i) left += profile_.cursorLeft;
      consider(left);
    }
    usable = !best.empty();
    relative += best;
  }
  out += usable && relative.size() < address.size() ? relative : address;
  shown_.cursorKnown = true;
  shown_.cursorColumn = column;
  shown_.cursorRow = row;
}

bool ScreenPresenter::Erasable(uint16_t look) const {
  if ((look >> 8) != kBlank) return false;
  if (profile_.colours == ColourDepth::Monochrome) return look == kPlainBlank;
  return profile_.backColourErase;
}

uint32_t ScreenPresenter::ErasedLook() const {
  if (!shown_.penKnown) return kUnknown;
  if (profile_.colours == ColourDepth::Monochrome)  // terminals differ on underline and reverse
    return (shown_.pen & (kMonoUnderline | kMonoReverse)) != 0 ? kUnknown : kPlainBlank;
  if (!profile_.backColourErase) return kDefaultBlank;
  return static_cast<uint32_t>(kBlank << 8 | (shown_.pen & 0x70));
}

const std::string& ScreenPresenter::EraseCount(int count) {
  std::string& erase = eraseCounts_[count];
  if (erase.empty()) eraseCharacters_.Fill(erase, count);
  return erase;
}

bool ScreenPresenter::ClearFill(const uint16_t* looks, uint16_t& fill, int& left) const {
  std::array<int, 256> blanks{};  // by style
  for (int i = 0; i < kCells; ++i)
    if (Erasable(looks[i])) ++blanks[looks[i] & 0xFF];
  int most = 0;
  for (int style = 0; style < 256; ++style)
    if (blanks[style] > most) {
      most = blanks[style];
      fill = static_cast<uint16_t>(kBlank << 8 | style);
    }
  left = kCells - most;
  return most > 0;
}

void ScreenPresenter::ClearTo(uint16_t fill, const uint16_t* looks, std::string& out) {
  // The pen erases with the fill; where the first cell painted afterwards
  // has the same background (and no underline or reverse), its whole style
  // spares a change of the pen there.
  const uint8_t filled = CareOf(fill);  // the style bits an erase fills in
  uint16_t pen = fill;
  for (int i = 0; i < kCells; ++i) {
    if (looks[i] == fill) continue;
    if (((looks[i] ^ fill) & filled) == 0) pen = looks[i];
    break;
  }
  SetPen(pen, out);
  out += profile_.clearScreen;
  shown_.looks.fill(ErasedLook());
  shown_.cursorKnown = true;  // clearing homes the cursor
  shown_.cursorColumn = shown_.cursorRow = 1;
}

int ScreenPresenter::EraseRun(int column, int row, const uint16_t* rowLooks, int& written,
                              std::string& out) {
  uint32_t* shownRow = &shown_.looks[(row - 1) * kScreenColumns];
  const uint16_t look = rowLooks[column - 1];
  int end = column;  // the run of this blank
  while (end < kScreenColumns && rowLooks[end] == look) ++end;
  int last = column;  // its last cell that changes
  for (int c = column + 1; c <= end; ++c)
    if (shownRow[c - 1] != look) last = c;
  written = last;

  int writing = BlankBytes(shownRow, look, column, last);
  // Where writing the last cell would scroll the terminal, only an erase reaches it.
  if (profile_.wrapsImmediately && row == kScreenRows && last == kScreenColumns) writing = kCells;
  const bool toEnd = end == kScreenColumns && !profile_.clearLineEnd.empty();
  if (!toEnd && profile_.eraseCharacters.empty()) return 0;
  const std::string& erase = toEnd ? profile_.clearLineEnd : EraseCount(last - column + 1);
  size_t erasing = erase.size();
  // An erase leaves the cursor where it began: a change right after the
  // run then needs a move that writing would not.
  if (!toEnd && last < kScreenColumns && shownRow[last] != rowLooks[last]) {
    const int next = last + 1;
    size_t move = AddressOf(next, row).size();
    for (const std::string* m : {&rightMoves_[next - column], &columnMoves_[next]})
      if (!m->empty() && m->size() < move) move = m->size();
    erasing += move;
  }
  if (erasing >= static_cast<size_t>(writing)) return 0;

  MoveTo(column, row, rowLooks, out);
  SetPen(look, out);  // a pen that writes this blank erases to it
  out += erase;
  const uint32_t erased = ErasedLook();
  const int through = toEnd ? kScreenColumns : last;
  for (int c = column; c <= through; ++c) shownRow[c - 1] = erased;
  return through + 1;
}

uint16_t ScreenPresenter::PenFor(int column, const uint16_t* rowLooks,
                                 const uint32_t* shownRow) const {
  const uint16_t look = rowLooks[column - 1];
  if ((look >> 8) != kBlank) return look;
  // A blank fits any pen with its background: the style of the character
  // written after the blanks that follow, where its background is the same,
  // spares a second change there.
  const uint8_t care = CareOf(look);
  for (int c = column + 1; c <= kScreenColumns && shownRow[c - 1] != rowLooks[c - 1]; ++c) {
    const uint16_t next = rowLooks[c - 1];
    if (((next ^ look) & care) != 0) break;
    if ((next >> 8) != kBlank) return next;
  }
  return look;
}

void ScreenPresenter::PaintCells(const uint16_t* looks, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const uint16_t* rowLooks = &looks[(row - 1) * kScreenColumns];
    uint32_t* shownRow = &shown_.looks[(row - 1) * kScreenColumns];
    int written = 0;  // up to this column blanks are written, erasing them was found longer
    for (int column = 1; column <= kScreenColumns; ++column) {
      const uint16_t look = rowLooks[column - 1];
      if (shownRow[column - 1] == look) continue;
      if (column > written && Erasable(look)) {
        if (int next = EraseRun(column, row, rowLooks, written, out); next > 0) {
          column = next - 1;
          continue;
        }
      }
      // Where writing the last cell would scroll the terminal, it stays as it is.
      if (profile_.wrapsImmediately && row == kScreenRows && column == kScreenColumns) continue;
      MoveTo(column, row, rowLooks, out);
      SetPen(PenFits(look) ? look : PenFor(column, rowLooks, shownRow), out);
      PutGlyph(static_cast<uint8_t>(look >> 8), out);
      shownRow[column - 1] = look;
      if (++shown_.cursorColumn > kScreenColumns && profile_.wrapsImmediately)
        shown_.cursorKnown = false;
    }
  }
}

void ScreenPresenter::Frame(const uint8_t* screen, int cursorColumn, int cursorRow,
                            bool cursorVisible, std::string& out) {
  if (mouseOffDue_) {
    out += profile_.mouseOff;
    mouseOffDue_ = false;
  }
  std::array<uint16_t, kCells> looks;
  int changed = 0;
  for (int i = 0; i < kCells; ++i) {
    looks[i] = LookOf(screen[2 * i], screen[2 * i + 1]);
    if (shown_.looks[i] != looks[i]) ++changed;
  }

  // When clearing the screen leaves fewer cells to paint than are changed,
  // the frame is worked out both ways and the shorter is sent.
  uint16_t fill = 0;
  int left = 0;
  if (changed > 0 && ClearFill(looks.data(), fill, left) && left < changed) {
    const Shown before = shown_;
    std::string over;
    PaintCells(looks.data(), over);
    const Shown painted = shown_;
    shown_ = before;
    std::string cleared;
    ClearTo(fill, looks.data(), cleared);
    PaintCells(looks.data(), cleared);
    if (over.size() <= cleared.size()) {
      shown_ = painted;
      out += over;
    } else {
      out += cleared;
    }
  } else {
    PaintCells(looks.data(), out);
  }

  bool placeCursor = cursorVisible || profile_.hideCursor.empty();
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

void ScreenPresenter::GiveBack(const uint8_t* screen, int cursorColumn, int cursorRow,
                               std::string& out) const {
  GiveBackStart(out);
  out += PlainText(screen);
  GiveBackEnd(cursorColumn, cursorRow, out);
}

void ScreenPresenter::Tidy(std::string& out) const {
  if (profile_.glyphs == GlyphSet::LineDrawing) out += profile_.exitLineDrawing;
  out += profile_.resetAttributes;
  out += profile_.keypadLocal;
  out += profile_.mouseOff;
  out += profile_.showCursor;
  if (shapeSent_) out += profile_.cursorShapeReset;
}

void ScreenPresenter::GiveBackStart(std::string& out) const {
  Tidy(out);
  out += profile_.clearScreen;
}

void ScreenPresenter::GiveBackEnd(int cursorColumn, int cursorRow, std::string& out) const {
  if (cursorRow == 0) {
    out += "\r\n";
    return;
  }
  int row = cursorRow < 1 ? 1 : (cursorRow > kScreenRows ? kScreenRows : cursorRow);
  out += AddressOf(1, row);
  if (cursorColumn > 1) out += '\n';  // the next line, scrolling at the terminal's bottom
}

std::string ScreenPresenter::PlainText(const uint8_t* screen) const {
  char text[kPlainScreenBytes];
  return std::string(text, FormatPlainScreen(screen, profile_.glyphs == GlyphSet::Utf8,
                                             profile_.wrapsImmediately, text));
}

}  // namespace vantor

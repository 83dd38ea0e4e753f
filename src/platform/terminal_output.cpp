#include "platform/terminal_output.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/terminfo.h"

namespace vantor {

namespace {

// Monochrome styles: how a monochrome adapter shows an attribute.
constexpr uint8_t kBold = 0x01;
constexpr uint8_t kUnderline = 0x02;
constexpr uint8_t kBlink = 0x04;
constexpr uint8_t kReverse = 0x08;

constexpr uint8_t kBlank = ' ';

// ASCII stand-ins for the PC characters outside printable ASCII.
constexpr std::string_view kLowStandIns =  // 0..31
    " ??????*?o?????*><|!??_|^v><L-^v";
constexpr std::string_view kHighStandIns =  // 128..255, sixteen a line
    "CueaaaaceeeiiiAA"   // 128 accented letters
    "EaAooouuyOUcLY?f"   // 144
    "aiounNao?--?\?!<>"  // 160
    "###|++++++|+++++"   // 176 shades, box
    "++++-++++++++=++"   // 192 box
    "+++++++++++##||#"   // 208 box, blocks, half blocks
    "aBGpSsutFTOd8fEn"   // 224 Greek
    "=+><()/~o..vn2# ";  // 240 symbols

// PC characters the VT100 line-drawing set can show, with its character.
struct LineDrawingChar {
  uint8_t pc;
  char vt100;
};
constexpr LineDrawingChar kLineDrawing[] = {
    {176, 'h'}, {177, 'a'}, {178, 'a'}, {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'},
    {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'}, {187, 'k'}, {188, 'j'}, {189, 'j'},
    {190, 'j'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'}, {195, 't'}, {196, 'q'},
    {197, 'n'}, {198, 't'}, {199, 't'}, {200, 'm'}, {201, 'l'}, {202, 'v'}, {203, 'w'},
    {204, 't'}, {205, 'q'}, {206, 'n'}, {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'},
    {211, 'm'}, {212, 'm'}, {213, 'l'}, {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'},
    {218, 'l'}, {219, '0'}, {221, 'x'}, {222, 'x'}, {241, 'g'}, {242, 'z'}, {243, 'y'},
    {248, 'f'}, {249, '~'}, {250, '~'}, {4, '`'},
};

char AsciiStandIn(uint8_t c) {
  if (c < 32) return kLowStandIns[c];
  if (c < 127) return static_cast<char>(c);
  if (c == 127) return '?';
  return kHighStandIns[c - 128];
}

void AppendNumber(std::string& out, unsigned n) {
  char digits[4];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) out += digits[--count];
}

// One SGR parameter list under construction.
class SgrParameters {
 public:
  void Add(unsigned n) {
    Separate();
    AppendNumber(text_, n);
  }
  void AddColour(unsigned selector, unsigned index) {  // 38;5;n or 48;5;n
    Add(selector);
    Add(5);
    Add(index);
  }
  void AddRgb(unsigned selector, const PcColour& c) {  // 38;2;r;g;b or 48;2;r;g;b
    Add(selector);
    Add(2);
    Add(c.red);
    Add(c.green);
    Add(c.blue);
  }
  void AppendTo(std::string& out) const {
    if (text_.empty()) return;
    out += "\x1b[";
    out += text_;
    out += 'm';
  }

 private:
  void Separate() {
    if (!text_.empty()) text_ += ';';
  }
  std::string text_;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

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
  p.resetAttributes = TerminfoString("sgr0");
  p.bold = TerminfoString("bold");
  p.underline = TerminfoString("smul");
  p.blink = TerminfoString("blink");
  p.reverse = TerminfoString("rev");
  p.hideCursor = TerminfoString("civis");
  p.showCursor = TerminfoString("cnorm");
  p.cursorShape = TerminfoString("Ss");
  p.cursorShapeReset = TerminfoString("Se");
  p.enableLineDrawing = TerminfoString("enacs");
  p.enterLineDrawing = TerminfoString("smacs");
  p.exitLineDrawing = TerminfoString("rmacs");
  p.lineDrawingMap = TerminfoString("acsc");
  p.wrapsImmediately = TerminfoFlag("am") && !TerminfoFlag("xenl");

  // xterm and its kin shape the cursor even where the entry does not say so.
  if (p.cursorShape.empty() && StartsWith(environment.term, "xterm"))
    p.cursorShape = "\x1b[%p1%d q";
  // Style 0 is the terminal's own default shape.
  if (!p.cursorShape.empty() && p.cursorShapeReset.empty())
    p.cursorShapeReset = FormatCapability(p.cursorShape, 0);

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

ScreenPresenter::ScreenPresenter(const TerminalProfile& profile) : profile_(profile) {
  std::array<char, 128> terminalChar{};  // the line-drawing map, by VT100 character
  const std::string& map = profile_.lineDrawingMap;
  for (size_t i = 0; i + 1 < map.size(); i += 2)
    terminalChar[static_cast<unsigned char>(map[i]) & 0x7F] = map[i + 1];

  for (int c = 0; c < 256; ++c) {
    auto pc = static_cast<uint8_t>(c);
    if (profile_.glyphs == GlyphSet::Utf8) {
      char utf8[3];
      glyphText_[pc].assign(utf8, static_cast<size_t>(EncodeUtf8(pc, utf8)));
    } else {
      glyphText_[pc] = std::string(1, AsciiStandIn(pc));
    }
  }
  if (profile_.glyphs == GlyphSet::LineDrawing)
    for (const LineDrawingChar& entry : kLineDrawing)
      if (char shown = terminalChar[static_cast<unsigned char>(entry.vt100)]; shown != 0) {
        glyphText_[entry.pc] = std::string(1, shown);
        glyphInSet_[entry.pc] = true;
      }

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
  shadow_.fill(kUnknown);
  penKnown_ = false;
  cursorKnown_ = false;
  cursorShown_ = -1;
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

uint16_t ScreenPresenter::LookOf(uint8_t character, uint8_t attribute) const {
  uint8_t glyph = (character == 0 || character == 255) ? kBlank : character;
  uint8_t style = attribute;
  if (profile_.colours == ColourDepth::Monochrome) {
    uint8_t colours = attribute & 0x77;
    if (colours == 0x00) return kBlank << 8;  // 00 08 80 88: nothing shows
    style = 0;
    if (colours == 0x70) style |= kReverse;
    if (colours == 0x01) style |= kUnderline;
    if (attribute & 0x08) style |= kBold;
    if (attribute & 0x80) style |= kBlink;
  }
  uint16_t look = static_cast<uint16_t>(glyph << 8 | style);
  return static_cast<uint16_t>(look & (0xFF00 | CareOf(look)));
}

uint8_t ScreenPresenter::CareOf(uint16_t look) const {
  if ((look >> 8) != kBlank) return 0xFF;
  // A blank shows only its background (or, in monochrome, reverse and underline).
  return profile_.colours == ColourDepth::Monochrome ? (kUnderline | kReverse) : 0x70;
}

bool ScreenPresenter::PenFits(uint16_t look) const {
  return penKnown_ && ((pen_ ^ look) & CareOf(look)) == 0;
}

void ScreenPresenter::SetPen(uint16_t look, std::string& out) {
  if (PenFits(look)) return;
  uint8_t care = CareOf(look);
  auto style = static_cast<uint8_t>(look & 0xFF);
  auto to = penKnown_ ? static_cast<uint8_t>((pen_ & ~care) | (style & care)) : style;
  AppendStyle(pen_, to, penKnown_, out);
  pen_ = to;
  penKnown_ = true;
  // A reset of the attributes may also leave the line-drawing set.
  if (profile_.colours == ColourDepth::Monochrome && !profile_.ansiAttributes &&
      charset_ == Charset::LineDrawing)
    charset_ = Charset::Unknown;
}

void ScreenPresenter::AppendStyle(uint8_t from, uint8_t to, bool known, std::string& out) const {
  SgrParameters sgr;
  if (profile_.colours == ColourDepth::Monochrome) {
    if (!profile_.ansiAttributes) {
      out += profile_.resetAttributes;
      if (to & kBold) out += profile_.bold;
      if (to & kUnderline) out += profile_.underline;
      if (to & kBlink) out += profile_.blink;
      if (to & kReverse) out += profile_.reverse;
      return;
    }
    // Adding attributes needs only them; taking any away starts from 0.
    bool onlyAdds = known && (from & ~to) == 0;
    if (!onlyAdds) sgr.Add(0);
    uint8_t add = onlyAdds ? static_cast<uint8_t>(to & ~from) : to;
    if (add & kBold) sgr.Add(1);
    if (add & kUnderline) sgr.Add(4);
    if (add & kBlink) sgr.Add(5);
    if (add & kReverse) sgr.Add(7);
    sgr.AppendTo(out);
    return;
  }

  const PcColour& fgFrom = kPcPalette[from & 0x0F];
  const PcColour& fg = kPcPalette[to & 0x0F];
  const PcColour& bg = kPcPalette[(to >> 4) & 0x07];
  bool fgChanged = !known || ((from ^ to) & 0x0F) != 0;
  bool bgChanged = !known || ((from ^ to) & 0x70) != 0;
  bool blink = (to & 0x80) != 0;
  bool blinkChanged = known ? ((from ^ to) & 0x80) != 0 : blink;
  if (!known) sgr.Add(0);
  switch (profile_.colours) {
    case ColourDepth::Ansi8:
      if (!known || fg.ansi != fgFrom.ansi) sgr.Add(30u + fg.ansi);
      if (known ? fg.bright != fgFrom.bright : fg.bright) sgr.Add(fg.bright ? 1 : 22);
      if (bgChanged) sgr.Add(40u + bg.ansi);
      break;
    case ColourDepth::Ansi16:
      if (fgChanged) sgr.Add((fg.bright ? 90u : 30u) + fg.ansi);
      if (bgChanged) sgr.Add(40u + bg.ansi);
      break;
    case ColourDepth::Xterm256:
      if (fgChanged) sgr.AddColour(38, fg.xterm256);
      if (bgChanged) sgr.AddColour(48, bg.xterm256);
      break;
    case ColourDepth::TrueColour:
      if (fgChanged) sgr.AddRgb(38, fg);
      if (bgChanged) sgr.AddRgb(48, bg);
      break;
    case ColourDepth::Monochrome:
      break;
  }
  if (blinkChanged) sgr.Add(blink ? 5 : 25);
  sgr.AppendTo(out);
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
    auto consider = [&best](const std::string& candidate) {
      if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = candidate;
    };
    if (column == 1) consider(profile_.carriageReturn);
    if (column > from) {
      consider(rightMoves_[column - from]);
      if (column == from + 1) consider(profile_.cursorRight);
      std::string resent;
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
      if (++cursorColumn_ > kScreenColumns && profile_.wrapsImmediately) cursorKnown_ = false;
    }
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

void ScreenPresenter::Leave(int cursorColumn, int cursorRow, std::string& out) const {
  if (charset_ != Charset::Normal) out += profile_.exitLineDrawing;
  out += profile_.resetAttributes;
  out += profile_.showCursor;
  if (shapeSent_) out += profile_.cursorShapeReset;
  int row = cursorRow < 1 ? 1 : (cursorRow > kScreenRows ? kScreenRows : cursorRow);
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
      if (c != kBlank) lineUsed = line.size();
    }
    line.resize(lineUsed);
    out += line;
    out += "\r\n";
    if (lineUsed > 0) used = out.size();
  }
  out.resize(used);
  return out;
}

}  // namespace vantor

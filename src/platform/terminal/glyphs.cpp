// The glyphs of the PC characters on a terminal: Unicode forms, the VT100
// line-drawing set through the terminal's own map, ASCII stand-ins.
#include "platform/terminal/glyphs.h"

#include <string_view>

#include "platform/pc/cp437.h"

namespace vantor {

namespace {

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

}  // namespace

char AsciiStandIn(uint8_t c) {
  if (c < 32) return kLowStandIns[c];
  if (c < 127) return static_cast<char>(c);
  if (c == 127) return '?';
  return kHighStandIns[c - 128];
}

size_t FormatPlainScreen(const uint8_t* screen, bool utf8, bool wrapsImmediately, char* out) {
  constexpr int kColumns = 80, kRows = 25;
  auto blank = [](uint8_t c) { return c == ' ' || c == 0 || c == 255; };
  size_t length = 0;
  size_t used = 0;            // up to the end of the last row with text
  bool onNextRow = false;     // the last row filled every column and the cursor wrapped
  for (int row = 0; row < kRows; ++row) {
    if (row > 0 && !onNextRow) {
      out[length++] = '\r';
      out[length++] = '\n';
    }
    size_t rowUsed = length;
    int lastColumn = 0;
    for (int column = 0; column < kColumns; ++column) {
      const uint8_t c = screen[2 * (row * kColumns + column)];
      if (blank(c)) {
        out[length++] = ' ';
        continue;
      }
      if (utf8)
        length += static_cast<size_t>(EncodeUtf8(c, out + length));
      else
        out[length++] = AsciiStandIn(c);
      rowUsed = length;
      lastColumn = column + 1;
    }
    length = rowUsed;
    onNextRow = lastColumn == kColumns && wrapsImmediately;
    if (lastColumn > 0) used = length;
  }
  return used;
}

void FillGlyphs(const TerminalProfile& profile, std::array<std::string, 256>& text,
                std::array<bool, 256>& inLineDrawing) {
  for (int c = 0; c < 256; ++c) {
    auto pc = static_cast<uint8_t>(c);
    if (profile.glyphs == GlyphSet::Utf8) {
      char utf8[3];
      text[pc].assign(utf8, static_cast<size_t>(EncodeUtf8(pc, utf8)));
    } else {
      text[pc] = std::string(1, AsciiStandIn(pc));
    }
  }
  inLineDrawing.fill(false);
  if (profile.glyphs != GlyphSet::LineDrawing) return;

  std::array<char, 128> terminalChar{};  // the line-drawing map, by VT100 character
  const std::string& map = profile.lineDrawingMap;
  for (size_t i = 0; i + 1 < map.size(); i += 2)
    terminalChar[static_cast<unsigned char>(map[i]) & 0x7F] = map[i + 1];
  for (const LineDrawingChar& entry : kLineDrawing)
    if (char shown = terminalChar[static_cast<unsigned char>(entry.vt100)]; shown != 0) {
      text[entry.pc] = std::string(1, shown);
      inLineDrawing[entry.pc] = true;
    }
}

}  // namespace vantor

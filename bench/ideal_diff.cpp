/*
 * Counts the bytes an ideal terminal update would need, without building them. Glyph and cursor
 * address lengths are worked out once per profile; a diff or repaint then walks the cells in order
 * and adds up addresses, colour changes and characters. Diff keeps its pen between calls, so its
 * result depends on the calls before it, while Repaint uses a pen of its own.
 */
#include "ideal_diff.h"

#include <string>

#include "platform/pc/cp437.h"
#include "platform/pc/palette.h"
#include "platform/terminal/terminfo.h"

namespace vantor::bench {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBackground = 0x70;

size_t Digits(unsigned n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// "38;5;n" or "48;5;n".
size_t ColourParameter(unsigned colour) { return 5 + Digits(kPcPalette[colour].xterm256); }

}  // namespace

IdealDiff::IdealDiff(const TerminalProfile& profile) {
  for (int c = 0; c < 256; ++c) {
    char utf8[3];
    glyphLength_[c] = profile.glyphs == GlyphSet::Utf8
                          ? static_cast<size_t>(EncodeUtf8(static_cast<uint8_t>(c), utf8))
                          : 1;
  }
  for (int cell = 0; cell < kCells; ++cell)
    addressLength_[cell] =
        FormatCapability(profile.cursorAddress, cell / kScreenColumns, cell % kScreenColumns).size();
}

IdealDiff::Look IdealDiff::LookAt(const uint8_t* screen, int cell) {
  uint8_t glyph = screen[2 * cell];
  uint8_t attribute = screen[2 * cell + 1];
  // Done before the blank test, so glyphs 0 and 255 lose their foreground too: 0 with 0x1F becomes
  // a space with 0x10.
  if (glyph == 0 || glyph == 255) glyph = kBlank;
  if (glyph == kBlank) attribute &= kBackground;
  return {glyph, attribute};
}

// Going from a known 0x1F to an "A" in 0x1E, only the foreground differs: with palette number 227
// that is 3 + 8 bytes for the colour and 1 for the letter, 12 in all.
size_t IdealDiff::Paint(Pen& pen, Look look) const {
  size_t bytes = glyphLength_[look.glyph];
  const bool blank = look.glyph == kBlank;
  const uint8_t care = blank ? kBackground : 0xFF;
  if (pen.known && ((pen.attribute ^ look.attribute) & care) == 0) return bytes;

  const uint8_t from = pen.attribute, to = look.attribute;
  size_t parameters = 0;
  auto add = [&parameters](size_t length) { parameters += (parameters > 0 ? 1 : 0) + length; };
  if (!pen.known) add(1);  // 0: from whatever the terminal had
  if (!pen.known || (!blank && ((from ^ to) & 0x0F) != 0)) add(ColourParameter(to & 0x0F));
  if (!pen.known || ((from ^ to) & kBackground) != 0) add(ColourParameter((to >> 4) & 7));
  if (!blank && (pen.known ? ((from ^ to) & 0x80) != 0 : (to & 0x80) != 0))
    add((to & 0x80) != 0 ? 1 : 2);  // 5 or 25
  bytes += 3 + parameters;          // ESC [ ... m

  // With a known pen a blank sets only the background and the rest stays: 0x1E followed by a blank
  // in 0x20 leaves 0x2E.
  pen.attribute = pen.known ? static_cast<uint8_t>((from & ~care) | (to & care)) : to;
  pen.known = true;
  return bytes;
}

size_t IdealDiff::Diff(const uint8_t* before, const uint8_t* after) {
  size_t bytes = 0;
  // -2 makes last + 1 equal -1, which no cell matches, so the first changed cell always pays for
  // an address, even cell 0.
  int last = before ? -2 : -1;  // after a clear the cursor stands on the first cell
  for (int cell = 0; cell < kCells; ++cell) {
    Look look = LookAt(after, cell);
    if (before && LookAt(before, cell) == look) continue;
    if (cell != last + 1) bytes += addressLength_[cell];
    bytes += Paint(pen_, look);
    last = cell;
  }
  return bytes;
}

size_t IdealDiff::Repaint(const uint8_t* after) const {
  size_t bytes = 0;
  Pen pen;
  for (int cell = 0; cell < kCells; ++cell) {
    if (cell % kScreenColumns == 0) bytes += addressLength_[cell];
    bytes += Paint(pen, LookAt(after, cell));
  }
  return bytes;
}

}  // namespace vantor::bench

// What each PC character is sent as, in the glyph set a terminal offers:
// its Unicode form, a character of the terminal's line-drawing set, or an
// ASCII stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/terminal/profile.h"

namespace vantor {

// The text each PC character is sent as on this terminal, and whether it
// is sent inside the line-drawing set.
void FillGlyphs(const TerminalProfile& profile, std::array<std::string, 256>& text,
                std::array<bool, 256>& inLineDrawing);

// The ASCII character that stands in for a PC character.
char AsciiStandIn(uint8_t pcChar);

// Room for any screen as FormatPlainScreen writes it.
inline constexpr size_t kPlainScreenBytes = 25 * (80 * 3 + 2);

// The screen (4000 bytes of character and attribute) as plain text into
// `out`: the rows down to the last with text, trailing blanks dropped, CR LF
// between them (none after the last; none after a full row where writing
// the last column already moved to the next line), each character in UTF-8
// or as its ASCII stand-in. Returns the length. It allocates nothing, so a
// signal handler may call it.
size_t FormatPlainScreen(const uint8_t* screen, bool utf8, bool wrapsImmediately, char* out);

}  // namespace vantor

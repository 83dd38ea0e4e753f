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

}  // namespace vantor

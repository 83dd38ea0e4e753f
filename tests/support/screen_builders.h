// Screens and a terminal description to present, written out so that the
// presenter's tests and the bench's measuring stick do not depend on the
// machine's terminfo database.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/pc/console.h"
#include "platform/terminal/profile.h"

namespace vantor::testing {

// The bytes of the virtual screen: a character and an attribute a cell.
using Screen = std::array<uint8_t, kScreenBytes>;

// Every cell a blank in `attribute`.
Screen BlankScreen(uint8_t attribute = 0x07);
// Puts the text's bytes into the cells from (column, row) on, in `attribute`.
void PutText(Screen& screen, int column, int row, std::string_view text, uint8_t attribute);

// An xterm-like terminal description.
TerminalProfile XtermProfile(ColourDepth colours = ColourDepth::Xterm256, GlyphSet glyphs = GlyphSet::Utf8);

}  // namespace vantor::testing

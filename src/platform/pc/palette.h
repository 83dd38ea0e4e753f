// The sixteen colours of the PC text mode and their nearest forms on the
// colour systems terminals offer: 24-bit RGB, the xterm 256-colour cube and
// the eight ANSI colours (with a bright flag for the upper eight).
#pragma once

#include <cstdint>

namespace vantor {

struct PcColour {
  uint8_t red, green, blue;  // the standard VGA palette
  uint8_t xterm256;          // nearest entry of the 256-colour palette
  uint8_t ansi;              // ANSI colour number 0..7 (SGR 30+n, 40+n)
  bool bright;               // PC colours 8..15: SGR 90+n, or bold on 8 colours
};

// Indexed by PC colour 0..15.
extern const PcColour kPcPalette[16];
// Their names, in lower case: "black" to "white".
extern const char* const kPcColourNames[16];

}  // namespace vantor

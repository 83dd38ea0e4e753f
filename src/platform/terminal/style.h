// How a cell's style is set on a terminal: the SGR parameters (or, where
// they cannot be combined, the single attribute capabilities) that take the
// terminal from one style to another.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/profile.h"

namespace vantor {

// A style is a PC attribute byte, except on a monochrome terminal, where it
// is made of these bits: how a monochrome adapter shows the attribute.
inline constexpr uint8_t kMonoBold = 0x01;
inline constexpr uint8_t kMonoUnderline = 0x02;
inline constexpr uint8_t kMonoBlink = 0x04;
inline constexpr uint8_t kMonoReverse = 0x08;

// Appends what changes the terminal's style from `from` to `to`, or, when
// the terminal's style is not known, what sets `to` from scratch.
void AppendStyle(const TerminalProfile& profile, uint8_t from, uint8_t to, bool known,
                 std::string& out);

}  // namespace vantor

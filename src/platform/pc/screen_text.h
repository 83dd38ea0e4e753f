// The virtual screen as plain UTF-8 text: what the batch host prints and
// what the terminal host leaves on a standard output that is not the
// terminal.
#pragma once

#include <cstddef>
#include <string>

#include "platform/pc/console.h"

namespace vantor {

// Room enough for any screen's text: three bytes a cell, a line end a row.
inline constexpr size_t kScreenTextBytes = kScreenRows * (kScreenColumns * 3 + 1);

// The screen as text into `out` (kScreenTextBytes of room): the rows down to
// the last non-blank one, trailing blanks trimmed, each row ending in a line
// feed. Returns the length. It allocates nothing and takes no lock, so a
// signal handler may call it.
size_t FormatScreenText(char* out);

// The same text as a string.
std::string ScreenAsText();

}  // namespace vantor

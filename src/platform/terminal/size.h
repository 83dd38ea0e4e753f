// The notice the terminal host shows while the terminal is smaller than the
// 80x25 screen.
#pragma once

#include <string>

namespace vantor {

// The notice for a terminal of width x height, broken between words into
// lines of at most `width` characters (a longer word stands alone on its
// line, whole), with CR LF between the lines.
std::string SizeNotice(int width, int height);

}  // namespace vantor

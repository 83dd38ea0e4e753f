// The text form of bytes in a script's values: " " to "~" stand for
// themselves, except "\", which is "\\"; every other byte is "\x" and two
// hexadecimal digits.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/short_string.h"

namespace vantor {

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigit(char c);

// Puts the form of one byte into `out` and gives its length.
int EscapeByte(uint8_t byte, char (&out)[4]);
template <int N>
void AppendEscaped(ShortString<N>& out, std::string_view bytes) {
  for (char c : bytes) {
    char form[4];
    out.Append(std::string_view(form, static_cast<size_t>(EscapeByte(static_cast<uint8_t>(c), form))));
  }
}
// Undoes the text form into `capacity` bytes; `length` is how many. False
// for a "\" that "\" or "x" and two hexadecimal digits (either case) do not
// follow, and for bytes that do not fit.
bool Unescape(std::string_view text, char* bytes, int capacity, int& length);

}  // namespace vantor

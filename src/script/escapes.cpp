/*
 * Turns single bytes into printable text and whole texts back into bytes; the backslash is the one
 * escape sign in both directions, so Unescape gives back the very byte that EscapeByte was handed.
 */
#include "script/escapes.h"

namespace vantor {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int EscapeByte(uint8_t byte, char (&out)[4]) {
  if (byte >= ' ' && byte <= '~' && byte != '\\') {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  out[0] = '\\';
  if (byte == '\\') {
    out[1] = '\\';
    return 2;
  }
  const char digits[] = "0123456789ABCDEF";
  out[1] = 'x';
  // The high half comes first: byte 27 has the halves 1 and 11 and ends as \x1B.
  out[2] = digits[byte >> 4];
  out[3] = digits[byte & 15];
  return 4;
}

bool Unescape(std::string_view text, char* bytes, int capacity, int& length) {
  length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        // c already holds the backslash, so passing over the second one is enough.
        i += 1;
      } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
                 HexDigit(text[i + 3]) >= 0) {
        c = static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
        i += 3;
      } else {
        return false;
      }
    }
    // Tested only when another byte is due, so a text of exactly `capacity` bytes still fits.
    if (length == capacity) return false;
    bytes[length++] = c;
  }
  return true;
}

}  // namespace vantor

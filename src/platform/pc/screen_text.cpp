/*
 * Turns the screen's cells into UTF-8 in two passes: the first finds the last row worth printing,
 * the second encodes the rows down to it straight into the caller's buffer.
 */
#include "platform/pc/screen_text.h"

#include "platform/pc/cp437.h"

namespace vantor {

namespace {

bool Blank(uint8_t c) { return c == ' ' || c == 0 || c == 255; }

}  // namespace

size_t FormatScreenText(char* out) {
  int lastRow = 0;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (!Blank(CellChar(column, row))) lastRow = row;
  size_t length = 0;
  for (int row = 1; row <= lastRow; ++row) {
    size_t used = length;  // the end of the row's last non-blank character
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t c = CellChar(column, row);
      length += static_cast<size_t>(EncodeUtf8(c, out + length));
      // Blanks are encoded too, but count only once a non-blank follows: of "A B  " three bytes
      // stay, and the line feed overwrites the fourth.
      if (!Blank(c)) used = length;
    }
    length = used;
    out[length++] = '\n';
  }
  return length;
}

std::string ScreenAsText() {
  char text[kScreenTextBytes];
  return std::string(text, FormatScreenText(text));
}

}  // namespace vantor
